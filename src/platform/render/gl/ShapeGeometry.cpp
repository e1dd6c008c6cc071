// Unit meshes of the shape kinds, wired with their per-instance attributes (shape_instance.glsl).
#include "platform/render/gl/ShapeGeometry.h"

#include "platform/render/gl/ShapeMeshes.h"

namespace platform::gl {

void ShapeGeometry::Init() {
    // The order here fixes the kind indices used throughout: 0 box, 1 sphere, 2 capsule, 3
    // cylinder.
    const MeshData data[kShapeKinds] = {MakeBox(), MakeSphere(24, 14), MakeCapsule(20, 6), MakeCylinder(24)};
    for (int k = 0; k < kShapeKinds; ++k) {
        GpuMesh& m = meshes_[k];
        instances_[k].Init();
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].vertices.size() * sizeof(MeshVertex)),
                     data[k].vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        // The seventh float is the cap sign: +1 or -1 on a capsule's halves, 0 on other shapes.
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
        // Each attribute pointer records the buffer bound when it is set, so the instance buffer
        // must be bound before the loop.
        glBindBuffer(GL_ARRAY_BUFFER, instances_[k].id());
        const GLsizei istride = kInstanceFloats * sizeof(float);
        // Six vec4s at locations 3 to 8 read floats 0 to 23 of an instance: a = 4 starts at byte
        // 64, just past the 16-float matrix. The divisor of 1 advances them per instance, not per
        // vertex.
        for (GLuint a = 0; a < 6; ++a) {
            glEnableVertexAttribArray(3 + a);
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, istride,
                                  reinterpret_cast<const void*>(static_cast<size_t>(a) * 4 * sizeof(float)));
            glVertexAttribDivisor(3 + a, 1);
        }
        // The vertex array remembers its index buffer, so this binding has to happen while the
        // array is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].indices.size() * sizeof(uint16_t)),
                     data[k].indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data[k].indices.size());
        m.indexType = GL_UNSIGNED_SHORT;
        glBindVertexArray(0);
    }
}

void ShapeGeometry::Release() {
    for (int k = 0; k < kShapeKinds; ++k) {
        meshes_[k].Release();
        instances_[k].Release();
    }
}

// Replaces the previous view's counts and instances, so a view's shadow and world draws must both
// come before the next Upload.
void ShapeGeometry::Upload(const ViewItems& view) {
    for (int k = 0; k < kShapeKinds; ++k) {
        const ShapeInstances& list = view.shapes[k];
        casters_[k] = list.casterCount();
        counts_[k] = list.count();
        // The counts are already zero here, so the draws skip this kind and its old buffer
        // contents do not matter.
        if (counts_[k] == 0) continue;
        // Casters in front let one buffer serve both draws: with 3 casters and 2 others,
        // DrawCasters takes instances 0 to 2 and DrawAll 0 to 4.
        upload_.assign(list.casters.begin(), list.casters.end());
        upload_.insert(upload_.end(), list.others.begin(), list.others.end());
        instances_[k].Upload(upload_);
    }
}

// Binds no program: the caller's current one is used, so it must be in use beforehand.
int ShapeGeometry::DrawCasters() {
    int calls = 0;
    for (int k = 0; k < kShapeKinds; ++k)
        if (casters_[k] > 0) meshes_[k].DrawInstanced(casters_[k]), ++calls;
    glBindVertexArray(0);
    return calls;
}

int ShapeGeometry::DrawAll() {
    int calls = 0;
    // Round shapes first: fighters stand in front of the floor and walls (boxes), whose hidden pixels the depth
    // test then skips before shading.
    for (int k : {2, 1, 3, 0})
        if (counts_[k] > 0) meshes_[k].DrawInstanced(counts_[k]), ++calls;
    // Unbinding keeps later index buffer bindings from changing the last shape's vertex array.
    glBindVertexArray(0);
    return calls;
}

}  // namespace platform::gl
