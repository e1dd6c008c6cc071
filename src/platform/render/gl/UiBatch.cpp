// The UI batch: quads are expanded to vertices on the CPU (frames may rotate and scale them) and shaded by
// distance functions in one fragment shader, so corners, circles and glyph edges stay smooth at any size.
#include "platform/render/gl/UiBatch.h"

#include <algorithm>

namespace platform::gl {
namespace {

constexpr int kFloatsPerVertex = 20;  // position, local, centre, half size, uv, colour, params, style
constexpr int kMaxQuads = 8192;  // per draw call; 16-bit indices

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aCentre;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec2 aUv;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aParams;
layout(location = 7) in vec2 aStyle;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vCentre;
out vec2 vHalf;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
out vec2 vStyle;
void main() {
    vLocal = aLocal; vCentre = aCentre; vHalf = aHalf; vUv = aUv; vColor = aColor; vParams = aParams; vStyle = aStyle;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec2 vCentre;
in vec2 vHalf;
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
in vec2 vStyle;
uniform sampler2D uAtlas;
out vec4 fragColor;

float coverage(float d, float softness) {
    if (softness > 0.0) return 1.0 - smoothstep(-softness, softness, d);
    float w = max(fwidth(d), 1e-4);
    return clamp(0.5 - d / w, 0.0, 1.0);
}

void main() {
    if (vLocal.x > vParams.z || vLocal.y < vStyle.y) discard;
    int kind = int(vParams.x + 0.5);
    vec2 p = vLocal - vCentre;
    float a = 1.0;
    if (kind == 2) {
        float dist = texture(uAtlas, vUv).r;
        float w = max(fwidth(dist) * 0.75, 0.004);
        a = smoothstep(vParams.w - w, vParams.w + w, dist);
    } else if (kind == 1 || kind == 3 || kind == 4) {
        vec2 h = max(vHalf, vec2(1e-4));
        float r = min(h.x, h.y);
        float d = (length(p / h) - 1.0) * r;
        if (kind == 3) a = pow(clamp(1.0 - length(p / h), 0.0, 1.0), 1.2);
        else if (kind == 4) a = coverage(abs(d + vParams.y * 0.5) - vParams.y * 0.5, 0.0);
        else a = coverage(d, vParams.w);
    } else {
        float r = min(vParams.y, min(vHalf.x, vHalf.y));
        vec2 q = abs(p) - vHalf + vec2(r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        a = coverage(d, vParams.w);
    }
    vec3 rgb = vColor.rgb;
    if (vStyle.x != 0.0 && vHalf.y > 0.0) rgb *= 1.0 + vStyle.x * clamp(p.y / vHalf.y, -1.0, 1.0);
    float alpha = vColor.a * a;
    if (alpha <= 0.002) discard;
    fragColor = vec4(rgb * alpha, alpha);
}
)";

}  // namespace

bool UiBatch::Init(std::string& error) {
    program_ = BuildProgram("UI", kVertex, kFragment, error);
    if (!program_) return false;
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uAtlas_ = glGetUniformLocation(program_, "uAtlas");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const int sizes[] = {2, 2, 2, 2, 2, 4, 4, 2};
    size_t offset = 0;
    for (GLuint i = 0; i < 8; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += static_cast<size_t>(sizes[i]) * sizeof(float);
    }
    std::vector<uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    for (int q = 0; q < kMaxQuads; ++q) {
        const auto b = static_cast<uint16_t>(q * 4);
        indices.insert(indices.end(), {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                                       static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    glGenTextures(1, &atlas_);
    return true;
}

void UiBatch::Release() {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    program_ = vao_ = vbo_ = ibo_ = atlas_ = 0;
}

void UiBatch::SetAtlas(const std::vector<uint8_t>& pixels, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void UiBatch::Begin(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    vertices_.clear();
    quadsThisFrame_ = 0;
    drawCalls_ = 0;
}

void UiBatch::Add(const Affine2& frame, const UiQuad& q) {
    if (q.color.a <= 0.002f) return;
    if (vertices_.size() / (kFloatsPerVertex * 4) >= static_cast<size_t>(kMaxQuads)) Flush();
    // Rounded and soft shapes reach a little past their rectangle for the soft edge; glyphs stay exact.
    const float pad = q.kind == UiKind::Glyph ? 0.0f : q.softness;
    const Vector2 lo{q.min.x - pad, q.min.y - pad}, hi{q.max.x + pad, q.max.y + pad};
    const Vector2 centre = (q.min + q.max) * 0.5f;
    const Vector2 half = (q.max - q.min) * 0.5f;
    const Vector2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    const Vector2 uvs[4] = {{q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMin.x, q.uvMax.y}};
    const float kind = static_cast<float>(static_cast<int>(q.kind));
    const float edge = q.kind == UiKind::Glyph ? q.threshold : q.softness;
    for (int i = 0; i < 4; ++i) {
        const Vector2 p = frame.Apply(corners[i]);
        const float v[kFloatsPerVertex] = {p.x,       p.y,       corners[i].x, corners[i].y, centre.x,   centre.y, half.x,
                                           half.y,    uvs[i].x,  uvs[i].y,     q.color.r,    q.color.g,  q.color.b, q.color.a,
                                           kind,      q.radius,  q.fillEdge,   edge,         q.gradient, q.clipBelow};
        vertices_.insert(vertices_.end(), v, v + kFloatsPerVertex);
    }
    ++quadsThisFrame_;
}

void UiBatch::Flush() {
    if (vertices_.empty()) return;
    const auto quads = static_cast<GLsizei>(vertices_.size() / (kFloatsPerVertex * 4));
    glUseProgram(program_);
    glUniform2f(uScreen_, static_cast<float>(width_), static_cast<float>(height_));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glUniform1i(uAtlas_, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    ++drawCalls_;
    vertices_.clear();
}

void UiBatch::End() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the shader writes premultiplied colour
    Flush();
}

}  // namespace platform::gl
