// Buffers of the renderer: streamed per-frame data, the per-view uniform block and static meshes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/gl/GlCommon.h"

namespace platform::gl {

// A buffer refilled every frame, orphaned on each upload so that it never waits for the draws before it.
class StreamBuffer {
public:
    void Init(GLenum target = GL_ARRAY_BUFFER);
    void Release();
    GLuint id() const { return id_; }
    void Upload(const void* data, size_t bytes);  // binds it to its target
    template <class T>
    void Upload(const std::vector<T>& items) {
        Upload(items.data(), items.size() * sizeof(T));
    }

private:
    GLuint id_ = 0;
    GLenum target_ = GL_ARRAY_BUFFER;
    size_t capacity_ = 0;
};

// The "Frame" uniform block of frame.glsl, in std140 layout: one view's cameras, light and fog.
struct FrameBlock {
    Mat4 viewProj;
    Mat4 lightViewProj;
    float lightDir[4];
    float lightColor[4];
    float skyAmbient[4];
    float groundAmbient[4];
    float cameraPos[4];
    float fogColor[4];
    float fogShadow[4];  // fog start, fog end, one shadow-map texel in texture units, shadow strength
};

// The uniform buffer behind binding point 0, refilled for each view drawn.
class FrameUniforms {
public:
    void Init();
    void Release();
    void Set(const FrameBlock& block);  // uploads and binds it for the programs that follow

private:
    StreamBuffer buffer_;
};

// A static indexed mesh with its vertex array.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    void Release();
    void Draw() const;                            // its triangles
    void DrawInstanced(GLsizei instances) const;  // its triangles, once per instance of the bound attributes
};

}  // namespace platform::gl
