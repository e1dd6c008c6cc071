// Model upload: 36 bytes a vertex (float position and normal, bytes for colour, joints and weights).
#include "platform/render/gl/Models.h"

#include <cstring>

#include "platform/content/LateContent.h"
#include "platform/core/Log.h"

namespace platform::gl {
namespace {

// Turns decoded model data into GL buffers and keeps the result by path. Get looks in the map
// first, then leaves a pending file for later, and otherwise takes an already decoded model or
// loads one, which Upload packs into the vertex layout below. The outcome is stored even when
// loading fails, so a path is tried once until Release empties the map.
struct PackedVertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
    uint8_t joints[4];
    uint8_t weights[4];
};
// The attribute offsets and stride come from this struct, so padding would add bytes to every
// vertex.
static_assert(sizeof(PackedVertex) == 36);

}  // namespace

// Expects a fresh `out`: buffer names are overwritten without being freed, and joints are appended
// to whatever is there.
void Upload(const ModelData& data, GpuModel& out) {
    std::vector<PackedVertex> vertices(data.vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const ModelVertex& v = data.vertices[i];
        PackedVertex& p = vertices[i];
        p.position[0] = v.position.x, p.position[1] = v.position.y, p.position[2] = v.position.z;
        p.normal[0] = v.normal.x, p.normal[1] = v.normal.y, p.normal[2] = v.normal.z;
        std::memcpy(p.color, v.color.data(), 4);
        std::memcpy(p.joints, v.joints.data(), 4);
        // Rounded so the four still sum to 255: the skinned position is a true blend.
        int sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += p.weights[k] = static_cast<uint8_t>(v.weights[static_cast<size_t>(k)] * 255.0f + 0.5f);
        // The first weight absorbs the rounding error: 0.5, 0.25, 0.25, 0 round to 128, 64, 64, 0,
        // which sum to 256, so 128 becomes 127.
        p.weights[0] = static_cast<uint8_t>(p.weights[0] + (255 - sum));
    }
    GpuMesh& m = out.mesh;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(PackedVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(PackedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(PackedVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(PackedVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(PackedVertex, color)));
    // Not normalised, unlike colour and weights: joint 7 must reach the shader as 7, not 7/255.
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(PackedVertex, joints)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(PackedVertex, weights)));
    // The vertex array records this binding, so it must be made while m.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    // With 65535 vertices the highest index is 65534, so 16 bits are enough and halve the index
    // memory.
    if (data.vertices.size() <= 65535) {
        std::vector<uint16_t> indices(data.indices.begin(), data.indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        m.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexType = GL_UNSIGNED_INT;
    }
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    // Unbound first, so that a later element buffer binding cannot replace this model's.
    glBindVertexArray(0);
    // Names and inverse binds are pushed together, so one index serves both lists.
    for (const ModelJoint& j : data.joints) {
        out.jointNames.push_back(j.name);
        Mat4 bind;
        std::memcpy(bind.m, j.inverseBind.data(), sizeof bind.m);
        out.inverseBinds.push_back(bind);
    }
    out.boundsMin = data.boundsMin;
    out.boundsMax = data.boundsMax;
}

// Pointers handed out by Get dangle after this.
void ModelLibrary::Release() {
    for (auto& [path, model] : models_)
        if (model) model->mesh.Release();
    models_.clear();
}

const GpuModel* ModelLibrary::Get(const std::filesystem::path& contentDir, const std::string& path, LateContent* late) {
    // A null entry is returned too, which keeps a failed file from being loaded and logged again.
    if (auto it = models_.find(path); it != models_.end()) return it->second.get();
    // Returns without adding an entry, so a later call asks again.
    if (late && late->Pending(path)) {  // on its way: drawn once it is here
        late->Want(path);
        return nullptr;
    }
    ModelData data;
    std::string error;
    std::unique_ptr<GpuModel> model;
    std::optional<ModelData> checked = TakeDecodedModel(contentDir / path);  // decoded by the content's check
    if (checked) data = std::move(*checked);
    if (checked || LoadModel(contentDir / path, data, error)) {
        model = std::make_unique<GpuModel>();
        Upload(data, *model);
    } else {
        Log::Error("renderer: the model " + path + " is not drawn: " + error);
    }
    // The map owns the model through a pointer, so its address holds when later insertions rehash
    // the map.
    return (models_[path] = std::move(model)).get();
}

}  // namespace platform::gl
