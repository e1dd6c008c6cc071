// Reading .glb models with tinygltf into one vertex list: accessors of any component type decoded with their
// strides and bounds checked, rigid nodes baked in place, the skin's joints named with their inverse binds.
#include "platform/render/Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/content/Assets.h"
#include "platform/content/ContentLimits.h"

// The models carry no pictures: tinygltf is built without its image support.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace platform {
namespace {

using Matrix = std::array<float, 16>;  // column-major

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The product a * b applies b first, then a, so a node's world matrix is parent times local. With
// a moving by 1 along x and b scaling by 2, the point x = 3 goes to 6 and then to 7.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

// Takes the bottom row of m as 0, 0, 0, 1: there is no division by w.
Vector3 TransformPoint(const Matrix& m, Vector3 p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation in m[12] to m[14], since moving a surface does not turn its normal.
// The result may have another length than d, so LoadModel normalises it afterwards.
Vector3 TransformDirection(const Matrix& m, Vector3 d) {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

// A node gives its placement either as a whole matrix, which wins here, or as translation,
// rotation and scale, where a missing translation counts as zero and a missing scale as one.
Matrix LocalMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        Matrix m;
        for (int i = 0; i < 16; ++i)
            m[static_cast<size_t>(i)] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
        return m;
    }
    Vector3 t{}, s = Vector3::One();
    Quaternion q{};
    if (node.translation.size() == 3)
        t = {static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
             static_cast<float>(node.translation[2])};
    if (node.scale.size() == 3)
        s = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]), static_cast<float>(node.scale[2])};
    if (node.rotation.size() == 4)
        q = Quaternion{static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
                       static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3])};
    // The rotated axes are the columns of the rotation. Scaling each column by its own factor
    // below makes the scale act before the rotation, and the translation in the last column acts
    // after both.
    const Vector3 ex = q * Vector3{1, 0, 0}, ey = q * Vector3{0, 1, 0}, ez = q * Vector3{0, 0, 1};
    return {ex.x * s.x, ex.y * s.x, ex.z * s.x, 0, ey.x * s.y, ey.y * s.y, ey.z * s.y, 0,
            ez.x * s.z, ez.y * s.z, ez.z * s.z, 0, t.x,        t.y,        t.z,        1};
}

// Reads an accessor's elements as floats (integers as they are, or normalised when the accessor says so).
class AccessorReader {
public:
    // Keeps references only: the model and the error string must outlive the reader. Failures are
    // written straight into that string.
    AccessorReader(const tinygltf::Model& model, size_t fileBytes, std::string& error)
        : model_(model), fileBytes_(fileBytes), error_(error) {}

    // Replaces out with count * components floats, packed without the file's stride. On false, out
    // may still hold what an earlier read left there, so callers must not use it.
    bool Read(int index, int components, std::vector<float>& out, const char* what) {
        if (index < 0 || index >= static_cast<int>(model_.accessors.size()))
            return Fail(std::string("the ") + what + " accessor " + std::to_string(index) + " does not exist");
        const tinygltf::Accessor& a = model_.accessors[static_cast<size_t>(index)];
        const int n = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        // From here on n equals the number the caller asked for, so it is positive and can be
        // divided by and cast to size_t.
        if (n != components)
            return Fail(std::string("the ") + what + " accessor has " + std::to_string(n) + " components, not " +
                        std::to_string(components));
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        if (size <= 0) return Fail(std::string("the ") + what + " accessor has an unknown component type");
        if (a.sparse.isSparse) return Fail(std::string("the ") + what + " accessor is sparse, which is not read");
        // A count is believed only as far as the file could hold it: an accessor without a buffer view (all
        // zeros) may not claim more elements than the file has bytes.
        if (a.bufferView < 0) {
            // Dividing avoids an overflow in count * n: a file of 1200 bytes allows at most 400
            // elements of three components.
            if (a.count > fileBytes_ / static_cast<size_t>(n))
                return Fail(std::string("the ") + what + " accessor claims more elements than the file could hold");
            out.assign(a.count * static_cast<size_t>(n), 0.0f);
            return true;  // all zeros, as glTF has it
        }
        if (a.bufferView >= static_cast<int>(model_.bufferViews.size()))
            return Fail(std::string("the ") + what + " accessor's buffer view does not exist");
        const tinygltf::BufferView& view = model_.bufferViews[static_cast<size_t>(a.bufferView)];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model_.buffers.size()))
            return Fail(std::string("the ") + what + " accessor's buffer does not exist");
        const std::vector<unsigned char>& data = model_.buffers[static_cast<size_t>(view.buffer)].data;
        const size_t element = static_cast<size_t>(size) * static_cast<size_t>(n);
        // A stride of zero means that the elements are packed one after the other.
        const size_t stride = view.byteStride ? view.byteStride : element;
        const size_t start = view.byteOffset + a.byteOffset;
        // Sums of the file's numbers are checked against the buffer one by one, so that none can wrap around.
        const size_t end = view.byteOffset + view.byteLength;
        // The order of these tests matters: each one makes the subtraction or product in the next
        // one meaningful. The last element needs only its own bytes, not a full stride: three
        // positions of 12 bytes at stride 16 need 2 * 16 + 12 = 44 bytes, not 48.
        if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset ||
            a.byteOffset > view.byteLength || stride < element ||
            (a.count > 0 && (a.count - 1 > (end - start) / stride || (a.count - 1) * stride + element > end - start)))
            return Fail(std::string("the ") + what + " accessor reaches past its buffer");
        out.assign(a.count * static_cast<size_t>(n), 0.0f);
        for (size_t i = 0; i < a.count; ++i) {
            const unsigned char* p = data.data() + start + i * stride;
            for (int c = 0; c < n; ++c)
                out[i * static_cast<size_t>(n) + static_cast<size_t>(c)] =
                    Component(p + static_cast<size_t>(c) * static_cast<size_t>(size), a.componentType, a.normalized);
        }
        return true;
    }

private:
    static float Component(const unsigned char* p, int type, bool normalized) {
        // Copies the bytes instead of casting the pointer, because a value in the file need not be
        // aligned for its type. The argument serves only to pick the type to load.
        auto load = [p](auto v) {
            std::memcpy(&v, p, sizeof v);
            return v;
        };
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                return load(0.0f);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                const float v = load(uint8_t{});
                return normalized ? v / 255.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                const float v = load(uint16_t{});
                return normalized ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                return static_cast<float>(load(uint32_t{}));
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const float v = load(int8_t{});
                // The signed range has one more negative value than positive ones: -128 / 127
                // would be about -1.008, so it is held at -1. The short case below does the same.
                return normalized ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                const float v = load(int16_t{});
                return normalized ? std::max(v / 32767.0f, -1.0f) : v;
            }
            default:
                return 0;
        }
    }
    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    const tinygltf::Model& model_;
    size_t fileBytes_;
    std::string& error_;
};

// Buffers of our models live inside the .glb; one that names a file is refused rather than read from anywhere.
bool RefuseExternalFile(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err = "a buffer names the file '" + path + "'; a model's buffers must be inside it";
    return false;
}
// With the refusal above, these answer whatever else tinygltf may ask of a file system, without
// touching the disk: nothing exists, a path stays as written and a write fails.
bool NoFileExists(const std::string&, void*) { return false; }
std::string KeepPath(const std::string& path, void*) { return path; }
bool RefuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// The deepest nesting of the JSON chunk of a .glb, counted on its bytes: tinygltf copies nested values by
// recursion, so the depth is bounded before it parses. 0 when the bytes are not a .glb (tinygltf says so).
int JsonChunkDepth(const std::vector<uint8_t>& bytes) {
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // A .glb starts with a 12-byte header, then the JSON chunk's length at byte 12, its type at 16
    // and its text at 20. Anything shorter than 20 bytes has no text to measure.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) return 0;
    // The length is the file's own claim, so it is cut to the bytes that are there.
    const size_t length = std::min<size_t>(u32(12), bytes.size() - 20);
    int depth = 0, deepest = 0;
    // Brackets inside strings are text and must not count: {"a":[{"b":"]"}]} is 3 deep.
    bool inString = false, escaped = false;
    for (size_t i = 20; i < 20 + length; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (inString) {
            // A backslash hides just the next character, so an escaped quote does not end the
            // string, while a quote after an escaped backslash does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Values outside 0 to 1 are clamped before scaling, then rounded to the nearest step: 0.5 gives
// 127.5 and so 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Area-weighted vertex normals, for primitives that come without any.
void ComputeNormals(std::vector<ModelVertex>& vertices, size_t firstVertex, const std::vector<uint32_t>& indices,
                    size_t firstIndex) {
    // The vertices arrive with placeholder normals, which would otherwise be added into the sums.
    // Starting at firstVertex leaves the primitives read before untouched.
    for (size_t v = firstVertex; v < vertices.size(); ++v) vertices[v].normal = {};
    for (size_t i = firstIndex; i + 2 < indices.size(); i += 3) {
        ModelVertex& a = vertices[indices[i]];
        ModelVertex& b = vertices[indices[i + 1]];
        ModelVertex& c = vertices[indices[i + 2]];
        // The cross product is twice as long as the triangle's area, so adding it unnormalised
        // gives the weighting by area. Its direction follows the winding of a, b, c.
        const Vector3 n = Vector3::Cross(b.position - a.position, c.position - a.position);
        a.normal = a.normal + n, b.normal = b.normal + n, c.normal = c.normal + n;
    }
    for (size_t v = firstVertex; v < vertices.size(); ++v) {
        const float length = vertices[v].normal.Length();
        // A vertex that no triangle uses, or only triangles without area, has no direction to
        // normalise and gets straight up instead.
        vertices[v].normal = length > 1e-12f ? vertices[v].normal * (1.0f / length) : Vector3{0, 1, 0};
    }
}

}  // namespace

bool LoadModel(const std::filesystem::path& file, ModelData& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadBoundedFile(file, ContentLimits::kMediaFileBytes, bytes, error)) {
        error = file.string() + ": " + error;
        // The other overload empties out at its start, but a failed read does not get that far.
        out = {};
        return false;
    }
    return LoadModel(bytes, file.string(), out, error);
}

// Works in stages that build on each other: limits on the raw bytes, parsing, the mesh nodes with
// their world matrices, the skin's joints, then each primitive appended to the shared lists, and
// the bounds last. The joints must be there before the vertices, whose joint numbers are checked
// against them. On any failure out is left empty.
bool LoadModel(const std::vector<uint8_t>& bytes, const std::string& name, ModelData& out, std::string& error) {
    out = {};
    auto fail = [&](const std::string& problem) {
        // The whole message is put together before it is assigned, so problem may refer to error
        // itself, as readFailed does.
        error = name + ": " + problem;
        out = {};
        return false;
    };
    if (bytes.size() > ContentLimits::kMediaFileBytes) return fail("the file is larger than a model may be");
    // This has to come before the parser runs, since the parser's recursion is what the limit is
    // for.
    if (JsonChunkDepth(bytes) > ContentLimits::kJsonDepth)
        return fail("its JSON nests more than " + std::to_string(ContentLimits::kJsonDepth) + " levels deep");
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({&NoFileExists, &KeepPath, &RefuseExternalFile, &RefuseWrite, nullptr});
    std::string loadError, warning;
    if (!loader.LoadBinaryFromMemory(&model, &loadError, &warning, bytes.data(), static_cast<unsigned>(bytes.size())))
        return fail("not a readable glTF binary file" + (loadError.empty() ? std::string() : " (" + loadError + ")"));

    // The mesh nodes of the default scene with their placement in it.
    struct MeshNode {
        int node;
        Matrix world;
    };
    std::vector<MeshNode> meshNodes;
    // Shared by the walks from all roots, so a node reached a second time is refused whether
    // through a cycle, a second parent or a repeated root. This also makes every walk end.
    std::vector<bool> visited(model.nodes.size(), false);
    // Depth first with a stack of its own: the file decides how deep the hierarchy goes.
    auto walk = [&](int root) {
        std::vector<std::pair<int, Matrix>> pending{{root, kIdentity}};
        while (!pending.empty()) {
            // Copied rather than bound by reference, because pop_back destroys the entry.
            const auto [index, parent] = pending.back();
            pending.pop_back();
            if (index < 0 || index >= static_cast<int>(model.nodes.size()) || visited[static_cast<size_t>(index)])
                return false;
            visited[static_cast<size_t>(index)] = true;
            const tinygltf::Node& node = model.nodes[static_cast<size_t>(index)];
            // The parent's matrix is already a world matrix, so one product places the node in the
            // scene.
            const Matrix world = Multiply(parent, LocalMatrix(node));
            if (node.mesh >= 0) meshNodes.push_back({index, world});
            // Pushed in reverse so that the first child is popped first: for children 4 and 7,
            // node 4 and everything below it come before 7. The meshes thus keep the order of the
            // file.
            for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
                pending.push_back({*child, world});
        }
        return true;
    };
    std::vector<int> roots;
    const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (scene < static_cast<int>(model.scenes.size())) {
        roots = model.scenes[static_cast<size_t>(scene)].nodes;
    } else {
        // Without a usable scene, the roots are the nodes that no other node names as a child.
        // Child numbers out of range are passed over here, as walk refuses them when it reaches
        // their parent. Nodes that only form a ring have no root and are not visited.
        std::vector<bool> isChild(model.nodes.size(), false);
        for (const auto& n : model.nodes)
            for (int c : n.children)
                if (c >= 0 && c < static_cast<int>(isChild.size())) isChild[static_cast<size_t>(c)] = true;
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (!isChild[i]) roots.push_back(static_cast<int>(i));
    }
    for (int root : roots)
        if (!walk(root)) return fail("its node hierarchy refers to a missing node or has a cycle");
    if (meshNodes.empty()) return fail("it has no mesh");

    AccessorReader reader(model, bytes.size(), error);
    // The reader has already put its reason into error; this adds the model's name in front and
    // empties out.
    auto readFailed = [&]() { return fail(error); };

    // The skin of the first skinned mesh node; every mesh of a skinned model must use it.
    int skin = -1;
    // First in the order of the walk. If no mesh node has a skin, skin stays -1 and the whole
    // model is treated as rigid.
    for (const MeshNode& m : meshNodes)
        if (model.nodes[static_cast<size_t>(m.node)].skin >= 0) {
            skin = model.nodes[static_cast<size_t>(m.node)].skin;
            break;
        }
    if (skin >= static_cast<int>(model.skins.size())) return fail("a node refers to a skin that does not exist");
    if (skin >= 0) {
        const tinygltf::Skin& s = model.skins[static_cast<size_t>(skin)];
        if (s.joints.empty()) return fail("its skin has no joints");
        if (static_cast<int>(s.joints.size()) > kMaxModelJoints)
            return fail("its skin has " + std::to_string(s.joints.size()) + " joints, more than the " +
                        std::to_string(kMaxModelJoints) + " the renderer poses");
        // Stays empty when the skin gives no matrices, and each joint then keeps the identity, the
        // default in glTF.
        std::vector<float> binds;
        if (s.inverseBindMatrices >= 0) {
            if (!reader.Read(s.inverseBindMatrices, 16, binds, "inverse bind matrix")) return readFailed();
            // The copy below takes 16 floats for each joint, so a shorter list would be read past
            // its end.
            if (binds.size() != s.joints.size() * 16) return fail("its skin has not one inverse bind matrix a joint");
        }
        // The vertices name joints by their place in this list, so it must keep the skin's order
        // and leave none out.
        for (size_t j = 0; j < s.joints.size(); ++j) {
            const int node = s.joints[j];
            if (node < 0 || node >= static_cast<int>(model.nodes.size()))
                return fail("a joint of its skin does not exist");
            ModelJoint joint;
            joint.name = model.nodes[static_cast<size_t>(node)].name;
            // The name is the only link from a joint to the bone that moves it, so a joint without
            // one could not be posed.
            if (joint.name.empty()) return fail("joint " + std::to_string(j) + " of its skin has no name");
            joint.inverseBind = kIdentity;
            if (!binds.empty()) std::copy_n(binds.begin() + static_cast<long>(j * 16), 16, joint.inverseBind.begin());
            out.joints.push_back(std::move(joint));
        }
    }

    // Reused from one primitive to the next to save allocations. They can hold an earlier
    // primitive's values, so each is used only when the current primitive has filled it.
    std::vector<float> positions, normals, colors, joints, weights, indices;
    for (const MeshNode& m : meshNodes) {
        const tinygltf::Node& node = model.nodes[static_cast<size_t>(m.node)];
        // This also refuses a mesh without any skin, whose node has -1 here.
        if (skin >= 0 && node.skin != skin)
            return fail("the mesh of node '" + node.name +
                        "' is not skinned to the model's skin; a skinned model's "
                        "meshes must all use its one skin");
        if (node.mesh >= static_cast<int>(model.meshes.size()))
            return fail("a node refers to a mesh that does not exist");
        for (const tinygltf::Primitive& p : model.meshes[static_cast<size_t>(node.mesh)].primitives) {
            // The mode is -1 in tinygltf when none was set, and glTF's default is triangles.
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1)
                return fail("a primitive of mesh " + std::to_string(node.mesh) + " is not made of triangles");
            // Gives -1 for an attribute the primitive does not have, which Read refuses as an
            // accessor that does not exist.
            const auto attribute = [&](const char* key) {
                auto it = p.attributes.find(key);
                return it == p.attributes.end() ? -1 : it->second;
            };
            if (attribute("POSITION") < 0)
                return fail("a primitive of mesh " + std::to_string(node.mesh) + " has no positions");
            if (!reader.Read(attribute("POSITION"), 3, positions, "position")) return readFailed();
            const size_t count = positions.size() / 3;
            const bool hasNormals = attribute("NORMAL") >= 0;
            if (hasNormals && !reader.Read(attribute("NORMAL"), 3, normals, "normal")) return readFailed();
            // The vertex loop takes an empty list to mean "no colours", so without this a
            // primitive lacking COLOR_0 would be painted with those of the one before.
            colors.clear();
            if (const int c = attribute("COLOR_0"); c >= 0) {
                const int n = tinygltf::GetNumComponentsInType(
                    static_cast<uint32_t>(model.accessors[static_cast<size_t>(c)].type));
                // Colours may be RGB or RGBA. Any other type is asked for as four components, so
                // that Read refuses it with a reason.
                if (!reader.Read(c, n == 3 ? 3 : 4, colors, "colour")) return readFailed();
            }
            if (skin >= 0) {
                if (attribute("JOINTS_1") >= 0 || attribute("WEIGHTS_1") >= 0)
                    return fail("a primitive weights its vertices by more than four joints");
                // Both are required in a skinned model: a missing one arrives as -1 and fails in
                // Read.
                if (!reader.Read(attribute("JOINTS_0"), 4, joints, "joint") ||
                    !reader.Read(attribute("WEIGHTS_0"), 4, weights, "weight"))
                    return readFailed();
            }
            // The vertex loop indexes these lists by the position count, so the sizes must agree
            // before it starts.
            if (skin >= 0 && (joints.size() != count * 4 || weights.size() != count * 4))
                return fail("a primitive's joints or weights do not match its positions");
            if (hasNormals && normals.size() != positions.size())
                return fail("a primitive's normals do not match its positions");

            // The material's base colour, linear in glTF; kept as display values, which the shaders square.
            std::array<double, 4> base = {1, 1, 1, 1};
            if (p.material >= 0 && p.material < static_cast<int>(model.materials.size())) {
                const auto& factor =
                    model.materials[static_cast<size_t>(p.material)].pbrMetallicRoughness.baseColorFactor;
                for (size_t c = 0; c < 4 && c < factor.size(); ++c) base[c] = factor[c];
            }
            // A primitive numbers its vertices from 0, while the model has one list for all, so
            // this offset is added to each index below.
            const size_t firstVertex = out.vertices.size();
            for (size_t v = 0; v < count; ++v) {
                ModelVertex vertex;
                const Vector3 position{positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]};
                Vector3 normal =
                    hasNormals ? Vector3{normals[v * 3], normals[v * 3 + 1], normals[v * 3 + 2]} : Vector3{0, 1, 0};
                // A skinned mesh is placed by its joints alone, so its node's own matrix is not
                // applied. A rigid one has its placement baked in here, as nothing later carries
                // it.
                vertex.position = skin >= 0 ? position : TransformPoint(m.world, position);
                if (skin < 0) normal = TransformDirection(m.world, normal);
                const float length = normal.Length();
                // Normals from the file may not be of unit length, and a scaled node changes their
                // length, so all are normalised here.
                vertex.normal = length > 1e-12f ? normal * (1.0f / length) : Vector3{0, 1, 0};
                for (size_t c = 0; c < 4; ++c) {
                    double linear = base[c];
                    if (!colors.empty()) {
                        // The number of components per colour, found from the sizes: with three,
                        // the alpha has no factor of its own and stays the material's.
                        const size_t n = colors.size() / count;
                        linear *= c < n ? colors[v * n + c] : 1.0;
                    }
                    // The square root undoes the shaders' squaring. A base of 0.5 with a vertex
                    // colour of 0.5 is 0.25 linear and is stored as 0.5, or 128 of 255. Negative
                    // values are raised to 0 first, as they have no root. Alpha is not squared and
                    // stays as it is.
                    vertex.color[c] = ToByte(static_cast<float>(c < 3 ? std::sqrt(std::max(linear, 0.0)) : linear));
                }
                if (skin >= 0) {
                    float sum = 0;
                    for (size_t k = 0; k < 4; ++k) {
                        const float j = joints[v * 4 + k], w = weights[v * 4 + k];
                        if (w < 0) return fail("vertex " + std::to_string(v) + " of a primitive has a negative weight");
                        // A slot without weight does not move the vertex, so its joint number is
                        // not checked and is stored as 0. A used one is below the joint count, at
                        // most kMaxModelJoints, and so fits the byte it is stored in.
                        if (w > 0 && (j < 0 || j >= static_cast<float>(out.joints.size())))
                            return fail("vertex " + std::to_string(v) + " of a primitive names joint " +
                                        std::to_string(static_cast<int>(j)) + ", outside its skin of " +
                                        std::to_string(out.joints.size()));
                        vertex.joints[k] = w > 0 ? static_cast<uint8_t>(j) : 0;
                        vertex.weights[k] = w;
                        sum += w;
                    }
                    // Rules out a division by zero, or nearly zero, in the next step.
                    if (sum <= 1e-6f)
                        return fail("vertex " + std::to_string(v) + " of a primitive has no weight on any joint");
                    // Makes the weights add up to 1, so that blending the joints does not scale
                    // the vertex: 0.5, 0.25, 0.25, 0.25 add up to 1.25 and become 0.4, 0.2, 0.2,
                    // 0.2.
                    for (float& w : vertex.weights) w /= sum;
                } else {
                    // Full weight on joint 0, whose number is already the default in each slot.
                    vertex.weights = {1, 0, 0, 0};
                }
                out.vertices.push_back(vertex);
            }
            const size_t firstIndex = out.indices.size();
            if (p.indices >= 0) {
                if (!reader.Read(p.indices, 1, indices, "index")) return readFailed();
                for (float i : indices) {
                    // Checked against this primitive's own vertices before the offset is added;
                    // afterwards a number too large could point into another primitive. With
                    // firstVertex 24, index 2 becomes 26.
                    if (i < 0 || i >= static_cast<float>(count)) return fail("an index of a primitive names no vertex");
                    out.indices.push_back(static_cast<uint32_t>(firstVertex + static_cast<size_t>(i)));
                }
            } else {
                // Without indices the vertices themselves are the triangles, three at a time in
                // file order.
                for (size_t i = 0; i < count; ++i) out.indices.push_back(static_cast<uint32_t>(firstVertex + i));
            }
            // Counted for this primitive alone: one left-over index would shift the corners of
            // every triangle appended after it.
            if ((out.indices.size() - firstIndex) % 3 != 0)
                return fail("a primitive's indices are not whole triangles");
            // Must wait until this primitive's indices are in the list, as the normals come from
            // its triangles. The positions are already in the model's space, so the normals need
            // no further transform.
            if (!hasNormals) ComputeNormals(out.vertices, firstVertex, out.indices, firstIndex);
        }
    }
    // Each index was checked to name a vertex, so past this line there is at least one vertex and
    // front() below is valid.
    if (out.indices.empty()) return fail("it has no triangles");
    // Starts from a real vertex and not from zero, which would stretch the box to the origin for a
    // model that lies away from it.
    out.boundsMin = out.boundsMax = out.vertices.front().position;
    for (const ModelVertex& v : out.vertices) {
        out.boundsMin = {std::min(out.boundsMin.x, v.position.x), std::min(out.boundsMin.y, v.position.y),
                         std::min(out.boundsMin.z, v.position.z)};
        out.boundsMax = {std::max(out.boundsMax.x, v.position.x), std::max(out.boundsMax.y, v.position.y),
                         std::max(out.boundsMax.z, v.position.z)};
    }
    return true;
}

namespace {

// A few, the latest offered: the first screen's models come in the last steps of the check before the first
// frame, and a model nobody draws does not stay.
constexpr size_t kKeptModels = 8;

// The mutex guards both other members. The list runs from the oldest offer at the front to the
// latest at the back, with at most one entry per path.
struct KeptModels {
    std::mutex mutex;
    bool keeping = false;
    std::deque<std::pair<std::string, ModelData>> models;
};

// A local static is built on the first call, and the language makes that first call safe between
// threads.
KeptModels& Kept() {
    static KeptModels kept;
    return kept;
}

}  // namespace

// Models offered before this call were not stored, so it has to come before the check whose models
// are wanted.
void KeepDecodedModels() {
    std::lock_guard<std::mutex> lock(Kept().mutex);
    Kept().keeping = true;
}

void OfferDecodedModel(const std::filesystem::path& file, ModelData&& model) {
    KeptModels& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    // Returns before model is moved from, so a program that does not draw stores nothing.
    if (!kept.keeping) return;
    // Normalised as text, without looking at the disk, so that "models/./a.glb" and "models/a.glb"
    // are one entry. TakeDecodedModel must form its key in the same way.
    const std::string key = file.lexically_normal().string();
    for (auto it = kept.models.begin(); it != kept.models.end(); ++it)
        if (it->first == key) {
            // Erasing the older entry and appending anew also moves the file to the back, as the
            // latest. The loop must stop here, since erase invalidates the iterator.
            kept.models.erase(it);
            break;
        }
    kept.models.emplace_back(key, std::move(model));
    // One offer adds one entry at most, so dropping a single one restores the limit: the ninth
    // model pushes out the oldest.
    if (kept.models.size() > kKeptModels) kept.models.pop_front();
}

// Hands the model over and forgets it, so a second call for the same file gives nothing until it
// is offered again. The caller needs a way to load the model itself in that case.
std::optional<ModelData> TakeDecodedModel(const std::filesystem::path& file) {
    KeptModels& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    const std::string key = file.lexically_normal().string();
    for (auto it = kept.models.begin(); it != kept.models.end(); ++it)
        if (it->first == key) {
            // Moved out before erase destroys the entry, which spares a copy of the vertex and
            // index lists.
            std::optional<ModelData> model = std::move(it->second);
            kept.models.erase(it);
            return model;
        }
    return std::nullopt;
}

}  // namespace platform
