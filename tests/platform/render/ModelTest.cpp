/*
 * Writes small glTF binaries to the temp directory, loads them with platform::LoadModel and checks
 * the resulting ModelData: the skinning data, the placement of rigid nodes and the text of load
 * errors. SkinnedQuad is the shared sound model; the skinned test loads it as built, while the
 * broken-file cases each damage a fresh copy before it is written. The last test turns to the real
 * content: it walks the template JSON, pairs each MeshRenderer's mesh with the names of the
 * objects below it, and expects the loaded model's joint names among them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "GlbFixture.h"
#include "platform/render/Model.h"

namespace {

namespace fs = std::filesystem;

// The path depends on the name alone, so each use needs its own name; a second write to the same
// name replaces the first file.
fs::path TempFile(const std::string& name) { return fs::temp_directory_path() / ("torvane-model-" + name + ".glb"); }

// Two joints, a root at the origin and a child one metre up, with pure-translation inverse binds as the game's
// models have them; one quad whose lower vertices follow the root and upper ones the child, weights unnormalised.
test::GlbFixture SkinnedQuad() {
    test::GlbFixture g;
    // The order of these calls matters: each appends one buffer view, and the broken-file cases
    // reach positions as view 0 and joints as view 2.
    const int pos = g.Accessor<float>({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3", 3);
    const int nrm = g.Accessor<float>({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    const int joints = g.Accessor<uint8_t>({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    // Four weights per vertex, matched by place with the joints above. Vertex 2 is the one that
    // blends: 3 for joint 1 and 1 for joint 0.
    const int weights = g.Accessor<float>({2, 0, 0, 0, 1, 0, 0, 0, 3, 1, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    const int idx = g.Accessor<uint16_t>({0, 1, 2, 0, 2, 3}, "SCALAR", 1);
    // Each matrix is written column by column, so the translation sits in elements 12 to 14. The
    // second holds -1 in Y, undoing the child's place one metre up.
    const int binds = g.Accessor<float>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,  //
                                         1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                                        "MAT4", 16);
    g.json["materials"] = nlohmann::json::parse(R"([{"pbrMetallicRoughness": {"baseColorFactor": [0.25, 1, 0, 1]}}])");
    nlohmann::json primitive;
    primitive["attributes"] = {{"POSITION", pos}, {"NORMAL", nrm}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}};
    primitive["indices"] = idx;
    primitive["material"] = 0;
    g.Mesh(primitive);
    nlohmann::json skin;
    // These are node indices, while JOINTS_0 counts within this list: joint 0 of a vertex is node
    // 1, joint 1 is node 2.
    skin["joints"] = {1, 2};
    skin["inverseBindMatrices"] = binds;
    g.json["skins"] = nlohmann::json::array({skin});
    g.json["nodes"] = nlohmann::json::parse(R"([{"name": "Body", "mesh": 0, "skin": 0},
                                                 {"name": "Hips", "children": [2]},
                                                 {"name": "Spine", "translation": [0, 1, 0]}])");
    g.json["scenes"] = nlohmann::json::parse(R"([{"nodes": [0, 1]}])");
    g.json["scene"] = 0;
    return g;
}

TEST(Model, SkinnedModelKeepsItsBindSpaceJointNamesAndNormalisedWeights) {
    const fs::path file = TempFile("skinned");
    SkinnedQuad().Write(file);
    platform::ModelData model;
    std::string error;
    ASSERT_TRUE(platform::LoadModel(file, model, error)) << error;
    ASSERT_TRUE(model.skinned());
    ASSERT_EQ(model.joints.size(), 2u);
    EXPECT_EQ(model.joints[0].name, "Hips");
    EXPECT_EQ(model.joints[1].name, "Spine");
    // The child's matrix must arrive as stored in the file, neither inverted again nor transposed.
    EXPECT_FLOAT_EQ(model.joints[1].inverseBind[13], -1.0f);  // the translation column, column-major
    ASSERT_EQ(model.vertices.size(), 4u);
    // The file holds 16-bit indices; the loaded model widens them to 32 bits in the same order.
    EXPECT_EQ(model.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_FLOAT_EQ(model.vertices[0].weights[0], 1.0f);   // 2 alone normalises to 1
    EXPECT_FLOAT_EQ(model.vertices[2].weights[0], 0.75f);  // 3 and 1
    EXPECT_FLOAT_EQ(model.vertices[2].weights[1], 0.25f);
    EXPECT_EQ(model.vertices[2].joints[0], 1);
    // The linear base colour is kept as display values: the square root, so 0.25 reads as half.
    EXPECT_EQ(model.vertices[0].color[0], 128);
    EXPECT_EQ(model.vertices[0].color[1], 255);
    EXPECT_EQ(model.vertices[0].color[2], 0);
    EXPECT_FLOAT_EQ(model.boundsMax.y, 1.0f);
    fs::remove(file);
}

// The primitive also has no indices and no material, so three bare positions must still load as
// one triangle.
TEST(Model, RigidNodesAreBakedAtTheirPlaceAndNormalsComputedWhenMissing) {
    test::GlbFixture g;
    const int pos = g.Accessor<float>({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    nlohmann::json primitive;
    primitive["attributes"] = {{"POSITION", pos}};
    g.Mesh(primitive);
    // A parent moved two metres along X holding the mesh node turned a quarter about Y.
    g.json["nodes"] = nlohmann::json::parse(R"([{"name": "Parent", "translation": [2, 0, 0], "children": [1]},
                                                 {"name": "Blade", "mesh": 0, "rotation": [0, 0.70710678, 0, 0.70710678]}])");
    g.json["scenes"] = nlohmann::json::parse(R"([{"nodes": [0]}])");
    const fs::path file = TempFile("rigid");
    g.Write(file);
    platform::ModelData model;
    std::string error;
    ASSERT_TRUE(platform::LoadModel(file, model, error)) << error;
    EXPECT_FALSE(model.skinned());
    ASSERT_EQ(model.vertices.size(), 3u);
    // Vertex 1 starts at (1, 0, 0); the quarter turn takes it to (0, 0, -1) and the parent's move
    // to (2, 0, -1). Applying the two in the other order would give (0, 0, -3).
    EXPECT_NEAR(model.vertices[1].position.x, 2.0f, 1e-5f);  // +X turned to -Z, then moved
    EXPECT_NEAR(model.vertices[1].position.z, -1.0f, 1e-5f);
    // The triangle's face normal, turned with the node: +Z becomes +X.
    EXPECT_NEAR(model.vertices[0].normal.x, 1.0f, 1e-5f);
    EXPECT_EQ(model.vertices[0].color[0], 255);  // no material: white
    fs::remove(file);
}

TEST(Model, BrokenFilesAreRefusedWithTheFileAndTheFault) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*damage)(test::GlbFixture&);
        const char* expected;
    };
    const Case cases[] = {
        {"joint outside the skin",
         [](test::GlbFixture& g) {
             // The offset is read from the JSON because it depends on the accessors packed before
             // this one. Four bytes per vertex put vertex 2 at offset 8.
             const size_t joints = g.json["bufferViews"][2]["byteOffset"].get<size_t>();
             g.bin[joints + 8] = 7;  // vertex 2's first joint, of two
         },
         "outside its skin"},
        {"more than four weights",
         [](test::GlbFixture& g) {
             auto& attributes = g.json["meshes"][0]["primitives"][0]["attributes"];
             // The second set reuses the first one's accessors, so the data itself is sound and
             // only the presence of a second set can be refused.
             attributes["JOINTS_1"] = attributes["JOINTS_0"];
             attributes["WEIGHTS_1"] = attributes["WEIGHTS_0"];
         },
         "more than four joints"},
        {"no positions",
         [](test::GlbFixture& g) { g.json["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); },
         "has no positions"},
        {"an accessor past its buffer", [](test::GlbFixture& g) { g.json["bufferViews"][0]["byteLength"] = 4096; },
         "past its buffer"},
        {"lines, not triangles", [](test::GlbFixture& g) { g.json["meshes"][0]["primitives"][0]["mode"] = 1; },
         "not made of triangles"},
        {"no mesh at all", [](test::GlbFixture& g) { g.json["nodes"][0].erase("mesh"); }, "has no mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps one case's damage out of the next.
        test::GlbFixture g = SkinnedQuad();
        c.damage(g);
        const fs::path file = TempFile("broken");
        g.Write(file);
        platform::ModelData model;
        std::string error;
        EXPECT_FALSE(platform::LoadModel(file, model, error));
        // The message must name the file as well as the fault, so that a bad model can be found
        // among many.
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // A refused file must leave no vertices behind in the caller's model.
        EXPECT_TRUE(model.vertices.empty());
        fs::remove(file);
    }

    const fs::path garbage = TempFile("garbage");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the load below.
    std::ofstream(garbage) << "not a model";
    platform::ModelData model;
    std::string error;
    EXPECT_FALSE(platform::LoadModel(garbage, model, error));
    EXPECT_NE(error.find("not a readable glTF binary file"), std::string::npos) << error;
    fs::remove(garbage);
}

}  // namespace

namespace {

// Adds the node's own name and, through recursion, those of all its descendants; nodes without a
// name are passed over but their children are still visited.
void Names(const nlohmann::json& node, std::set<std::string>& out) {
    if (node.contains("name")) out.insert(node["name"].get<std::string>());
    if (node.contains("children"))
        for (const auto& child : node["children"]) Names(child, out);
}

// Every MeshRenderer of the content's templates, with the names of its object's descendants.
void MeshRenderers(const nlohmann::json& node, std::vector<std::pair<std::string, std::set<std::string>>>& out) {
    if (node.contains("components"))
        for (const auto& c : node["components"])
            if (c.value("type", "") == "MeshRenderer") {
                // Collection starts at the children, so the name of the object holding the
                // renderer does not count as a bone.
                std::set<std::string> below;
                if (node.contains("children"))
                    for (const auto& child : node["children"]) Names(child, below);
                out.emplace_back(c["fields"]["mesh"].get<std::string>(), below);
            }
    // Objects nested under a renderer may hold renderers of their own, so the walk goes on below a
    // match too.
    if (node.contains("children"))
        for (const auto& child : node["children"]) MeshRenderers(child, out);
}

}  // namespace

TEST(Model, EveryMeshOfTheContentLoadsAndFindsTheBonesOfItsSkin) {
    const fs::path content = TORVANE_CONTENT_DIR;
    size_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(content / "templates")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json file = nlohmann::json::parse(in);
        std::vector<std::pair<std::string, std::set<std::string>>> meshes;
        // Each template file must have an "object" at its top level: reading a missing key from a
        // const json is not allowed.
        MeshRenderers(file["object"], meshes);
        for (const auto& [mesh, bones] : meshes) {
            SCOPED_TRACE(entry.path().string() + ": " + mesh);
            platform::ModelData model;
            std::string error;
            // A model that fails to load ends the test here, whereas missing bones below are each
            // reported and the loop goes on. A model without joints has no bones to look for.
            ASSERT_TRUE(platform::LoadModel(content / mesh, model, error)) << error;
            for (const platform::ModelJoint& joint : model.joints) EXPECT_TRUE(bones.count(joint.name)) << joint.name;
            ++checked;
        }
    }
    // Only once the content draws its fighters and weapons as models is there anything to check.
    if (checked == 0) GTEST_SKIP() << "no template of the content has a MeshRenderer";
}
