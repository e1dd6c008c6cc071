// The modelled meshes against the templates that draw them: a fighter's skin names every bone of its template,
// rests where the bones rest (so the animator's poses and the ragdoll move the mesh as they move the colliders),
// and weighs each vertex by at most four normalised joint weights; a weapon's blade runs along its collider.
// The meshes are made by content/tools/make_models.py; a changed skeleton or blade without new meshes fails here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Checks content files on disk without starting the game. Each test lists templates, takes the
// mesh path from the root object's MeshRenderer, loads that file through Glb and compares its
// geometry with what the template says. For fighters, CollectBones turns the template's nested
// objects into rest positions that the skin's joints must match; for weapons, the mesh's bounds
// are held against the blade collider. A missing or malformed file throws while it is being
// parsed, which fails the test.
const fs::path kContent = TORVANE_CONTENT_DIR;
constexpr size_t kMaxTriangles = 5000;       // a fighter; weapons are far below
constexpr uintmax_t kMaxBytes = 200 * 1024;  // the web build downloads every model

// A file that cannot be opened reads as empty, and parsing empty input throws.
json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// A glTF binary file: its JSON and its binary chunk, and typed reads of its accessors.
struct Glb {
    json doc;
    std::vector<uint8_t> bin;

    explicit Glb(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Copies the bytes out, so the offset needs no alignment; the caller must make sure four
        // bytes are there.
        auto u32 = [&](size_t at) {
            uint32_t v = 0;
            std::memcpy(&v, bytes.data() + at, 4);
            return v;
        };
        // Twenty bytes cover the 12-byte file header and the JSON chunk's 8-byte header, so the
        // length at offset 12 can be read.
        if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) throw std::runtime_error("not a GLB file");
        const uint32_t jsonLength = u32(12);
        doc = json::parse(bytes.begin() + 20, bytes.begin() + 20 + jsonLength);
        // With 1000 bytes of JSON, the next chunk's header starts at 1020 and its data at 1028.
        // Without a second chunk, bin stays empty.
        const size_t binAt = 20 + jsonLength;
        if (binAt + 8 <= bytes.size())
            bin.assign(bytes.begin() + static_cast<long>(binAt + 8),
                       bytes.begin() + static_cast<long>(binAt + 8 + u32(binAt)));
    }

    // Every element of an accessor as floats (normalised integers scaled to 0..1, other integers as they are).
    std::vector<std::vector<float>> Read(int index) const {
        const json& a = doc["accessors"][index];
        const json& view = doc["bufferViews"][a["bufferView"].get<int>()];
        // An accessor type outside this table makes the lookup throw instead of being read with a
        // wrong width.
        static const std::map<std::string, int> widths = {{"SCALAR", 1}, {"VEC3", 3}, {"VEC4", 4}, {"MAT4", 16}};
        const int width = widths.at(a["type"].get<std::string>());
        const int type = a["componentType"];
        // Component size in bytes: 5126 is float and 5125 a 32-bit integer, 5123 a 16-bit integer,
        // and the rest is read as single unsigned bytes.
        const size_t size = type == 5126 || type == 5125 ? 4 : type == 5123 ? 2 : 1;
        // Without a stride the elements are tightly packed: a VEC3 of floats advances 12 bytes.
        // Interleaved data gives its own stride.
        const size_t stride = view.value("byteStride", static_cast<size_t>(width) * size);
        const size_t start = view.value("byteOffset", size_t{0}) + a.value("byteOffset", size_t{0});
        const bool normalized = a.value("normalized", false);
        std::vector<std::vector<float>> out(a["count"].get<size_t>(), std::vector<float>(static_cast<size_t>(width)));
        for (size_t i = 0; i < out.size(); ++i)
            for (int k = 0; k < width; ++k) {
                // In a packed VEC3 of floats, component 1 of element 2 lies 2 * 12 + 1 * 4 = 28
                // bytes past the start.
                const uint8_t* p = bin.data() + start + i * stride + static_cast<size_t>(k) * size;
                float v = 0;
                if (type == 5126) {
                    std::memcpy(&v, p, 4);
                } else if (type == 5125) {
                    uint32_t u;
                    std::memcpy(&u, p, 4);
                    v = static_cast<float>(u);
                } else if (type == 5123) {
                    uint16_t u;
                    std::memcpy(&u, p, 2);
                    v = normalized ? u / 65535.0f : u;
                } else {
                    v = normalized ? *p / 255.0f : *p;
                }
                out[i][static_cast<size_t>(k)] = v;
            }
        return out;
    }

    // Expects indexed triangle lists, three indices to a triangle, so 1500 indices count as 500.
    size_t Triangles() const {
        size_t n = 0;
        for (const json& mesh : doc["meshes"])
            for (const json& prim : mesh["primitives"])
                n += doc["accessors"][prim["indices"].get<int>()]["count"].get<size_t>() / 3;
        return n;
    }
};

// Keeps no rotation or scale, so the rest position is a plain sum; the fighter test requires the
// joints to be unrotated as well.
struct Bone {
    std::array<float, 3> local{};  // the template's local position
    std::array<float, 3> world{};  // at rest: the sum of the local positions up to the root
};

// Adds every descendant but not the node itself. A child without a position rests on its parent;
// one at 0.5 above a parent at height 1 gets world height 1.5. Names must be unique, since a
// repeated name replaces the earlier entry.
void CollectBones(const json& node, const std::array<float, 3>& parent, std::map<std::string, Bone>& out) {
    for (const json& child : node.value("children", json::array())) {
        Bone bone;
        if (child.contains("position"))
            for (int k = 0; k < 3; ++k) bone.local[static_cast<size_t>(k)] = child["position"][k];
        for (size_t k = 0; k < 3; ++k) bone.world[k] = parent[k] + bone.local[k];
        out[child["name"]] = bone;
        CollectBones(child, bone.world, out);
    }
}

// Looks only at the object's own components, not its children, and returns an empty string when
// none draws a mesh, which callers assert against.
std::string MeshOf(const json& object) {
    for (const json& c : object.value("components", json::array()))
        if (c["type"] == "MeshRenderer") return c["fields"]["mesh"];
    return "";
}

// Matches file names that start with the prefix; an empty prefix takes the whole folder.
std::vector<fs::path> Templates(const char* folder, const char* prefix) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(kContent / "templates" / folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps runs and their failure output in a stable
    // order.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ModelContentTest, EveryFighterMeshIsSkinnedToItsTemplatesBonesAtRest) {
    std::vector<fs::path> fighters = Templates("characters", "");
    for (const fs::path& p : Templates("shop", "Preview_Skin_")) fighters.push_back(p);
    // Guards against a loop that passes because it found nothing; adding or removing a fighter or
    // skin preview means changing this number.
    ASSERT_EQ(fighters.size(), 18u);
    for (const fs::path& file : fighters) {
        SCOPED_TRACE(file.filename().string());
        const json object = ReadJson(file)["object"];
        const std::string mesh = MeshOf(object);
        ASSERT_FALSE(mesh.empty()) << "no MeshRenderer on the model's root";
        std::map<std::string, Bone> bones;
        CollectBones(object, {0, 0, 0}, bones);

        const Glb glb(kContent / mesh);
        EXPECT_LE(fs::file_size(kContent / mesh), kMaxBytes);
        EXPECT_LE(glb.Triangles(), kMaxTriangles);
        ASSERT_EQ(glb.doc["skins"].size(), 1u);
        const json& skin = glb.doc["skins"][0];
        // One matrix per joint, in the order of the skin's joint list, so index j below serves
        // both.
        const std::vector<std::vector<float>> inverseBinds = glb.Read(skin["inverseBindMatrices"]);
        ASSERT_EQ(skin["joints"].size(), bones.size()) << "a joint for every bone, no more";
        for (size_t j = 0; j < skin["joints"].size(); ++j) {
            const json& node = glb.doc["nodes"][skin["joints"][j].get<int>()];
            const std::string name = node["name"];
            SCOPED_TRACE(name);
            // Must come before the indexing below, which would insert an empty bone for an unknown
            // name and change the bone count used later.
            ASSERT_TRUE(bones.count(name)) << "the template has no bone of that name";
            const Bone& bone = bones[name];
            // A glTF node may omit its rotation or translation; the defaults are the identity
            // quaternion, with w last, and zero.
            const json rotation = node.value("rotation", json::array({0, 0, 0, 1}));
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(rotation[k].get<float>(), k == 3 ? 1.0f : 0.0f, 1e-5f);
            const json translation = node.value("translation", json::array({0, 0, 0}));
            const std::vector<float>& ibm = inverseBinds[j];
            for (size_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(translation[k].get<float>(), bone.local[k], 1e-5f) << "the joint rests off its bone";
                // Matrices are stored by column, so the translation sits in elements 12 to 14. A
                // bone resting at height 1.2 needs -1.2 in element 13.
                EXPECT_NEAR(ibm[12 + k], -bone.world[k], 1e-5f) << "the bind pose is not the rest pose";
            }
            // Elements 0, 5 and 10 are the diagonal and must be one, the others zero.
            for (size_t k = 0; k < 12; ++k) EXPECT_NEAR(ibm[k], k % 5 == 0 ? 1.0f : 0.0f, 1e-6f) << "not a translation";
        }
        for (const json& m : glb.doc["meshes"])
            for (const json& prim : m["primitives"]) {
                const auto joints = glb.Read(prim["attributes"]["JOINTS_0"]);
                const auto weights = glb.Read(prim["attributes"]["WEIGHTS_0"]);
                ASSERT_EQ(joints.size(), weights.size());
                // Counted over the whole primitive, so a broken mesh gives one failure instead of
                // one per vertex.
                size_t bad = 0;
                for (size_t v = 0; v < weights.size(); ++v) {
                    float sum = 0;
                    for (size_t k = 0; k < 4; ++k) {
                        sum += weights[v][k];
                        // A joint index with zero weight has no influence, so only weighted ones
                        // must be in range.
                        if (weights[v][k] > 0 && joints[v][k] >= static_cast<float>(bones.size())) ++bad;
                    }
                    // Weights of 0.5, 0.3 and 0.2 pass; 0.5, 0.3 and 0.19 miss one by 0.01 and
                    // count as bad.
                    if (std::abs(sum - 1) > 2e-3f) ++bad;
                }
                EXPECT_EQ(bad, 0u) << "vertices whose weights do not sum to one or name no joint";
                EXPECT_TRUE(prim.contains("material")) << "a primitive without its material's colour";
            }
    }
}

TEST(ModelContentTest, EveryWeaponMeshRunsAlongItsBladeColliderFromTheFist) {
    std::vector<fs::path> weapons = Templates("weapons", "Weapon_");
    for (const fs::path& p : Templates("shop", "Preview_Weapon_")) weapons.push_back(p);
    ASSERT_EQ(weapons.size(), 12u);
    for (const fs::path& file : weapons) {
        SCOPED_TRACE(file.filename().string());
        const json object = ReadJson(file)["object"];
        const std::string mesh = MeshOf(object);
        ASSERT_FALSE(mesh.empty());
        const Glb glb(kContent / mesh);
        // A weapon is rigid and carries no skin of its own.
        EXPECT_FALSE(glb.doc.contains("skins"));
        EXPECT_LE(glb.Triangles(), kMaxTriangles / 5);
        // Starts inside out so that the first vertex sets both corners; a mesh without vertices
        // keeps these values and fails the checks below.
        std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const json& m : glb.doc["meshes"])
            for (const json& prim : m["primitives"])
                for (const auto& p : glb.Read(prim["attributes"]["POSITION"]))
                    for (size_t k = 0; k < 3; ++k) {
                        lo[k] = std::min(lo[k], p[k]);
                        hi[k] = std::max(hi[k], p[k]);
                    }
        // The blade's tip at the end of the collider that the game tests hits with (a preview has none: its
        // weapon's twin names the same mesh), the pommel just below the fist, the blade thin across.
        const std::string twin = "Weapon_" + mesh.substr(mesh.find('_') + 1, 1);
        // The twin's name takes the single character after the first underscore in the mesh path,
        // so a 3 there selects Weapon_3. The total must be exactly one over all templates matching
        // that prefix.
        int blades = 0;
        for (const fs::path& w : Templates("weapons", twin.c_str())) {
            const json blade = ReadJson(w);
            for (const json& c : blade["object"]["components"])
                if (c["type"] == "CapsuleCollider") {
                    // The collider runs along y: a centre at 0.5 with height 1 puts the tip at 1.
                    const float tip = c["fields"]["center"][1].get<float>() + c["fields"]["height"].get<float>() / 2;
                    EXPECT_NEAR(hi[1], tip, 0.02f) << "the blade's tip is not where it hits";
                    ++blades;
                }
        }
        EXPECT_EQ(blades, 1) << twin << " has no blade collider";
        // The mesh's origin is at the fist, so the lowest point must lie below zero, but by less
        // than 0.1.
        EXPECT_GT(lo[1], -0.1f);
        EXPECT_LT(lo[1], 0.0f);
        EXPECT_LT(hi[2] - lo[2], 0.12f);
    }
}

}  // namespace
