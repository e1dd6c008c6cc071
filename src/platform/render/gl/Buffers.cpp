// Buffer upload and the static mesh draw.
#include "platform/render/gl/Buffers.h"

#include <algorithm>

namespace platform::gl {

void StreamBuffer::Init(GLenum target) {
    target_ = target;
    glGenBuffers(1, &id_);
}

void StreamBuffer::Release() {
    // Clearing the id and the capacity afterwards makes a second call harmless.
    if (id_) glDeleteBuffers(1, &id_);
    id_ = 0;
    capacity_ = 0;
}

void StreamBuffer::Upload(const void* data, size_t bytes) {
    glBindBuffer(target_, id_);
    // An empty upload still leaves the buffer bound, with its storage untouched.
    if (bytes == 0) return;
    // Grows by at least half, so slowly rising sizes do not change the storage each time: 1100
    // bytes into a capacity of 1000 gives 1500.
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ + capacity_ / 2);
    // Orphaned first: a draw still reading the old contents keeps them, and the upload does not wait for it.
    glBufferData(target_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(target_, 0, static_cast<GLsizeiptr>(bytes), data);
}

void FrameUniforms::Init() { buffer_.Init(GL_UNIFORM_BUFFER); }

void FrameUniforms::Release() { buffer_.Release(); }

void FrameUniforms::Set(const FrameBlock& block) {
    buffer_.Upload(&block, sizeof block);
    // Binding point 0 is the one the programs' frame block must be attached to.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, buffer_.id());
}

void GpuMesh::Release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    vao = vbo = ibo = 0;
    indexCount = 0;
}

void GpuMesh::Draw() const {
    // A mesh that was never filled, or was released, draws nothing.
    if (!vao || indexCount == 0) return;
    glBindVertexArray(vao);
    // The null pointer is offset 0 into the index buffer that the vertex array remembers.
    glDrawElements(GL_TRIANGLES, indexCount, indexType, nullptr);
}

void GpuMesh::DrawInstanced(GLsizei instances) const {
    if (!vao || indexCount == 0 || instances <= 0) return;
    glBindVertexArray(vao);
    glDrawElementsInstanced(GL_TRIANGLES, indexCount, indexType, nullptr, instances);
}

}  // namespace platform::gl
