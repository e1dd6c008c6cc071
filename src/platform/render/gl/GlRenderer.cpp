// The GLES 3.0 renderer: one frame is a shadow pass, the sky, the shapes (instanced by kind), particles as
// billboards, the UI canvas, the optional inset view, and a resolve of the multisampled target.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shape.h"
#include "platform/render/gl/Font.h"
#include "platform/render/gl/GlCommon.h"
#include "platform/render/gl/ShapeMeshes.h"
#include "platform/render/gl/UiBatch.h"
#include "platform/render/gl/UiPainter.h"

namespace platform {

using gl::Mat4;

namespace {

constexpr int kInstanceFloats = 24;  // model matrix, size (xyz, capsule extra length), colour
constexpr int kParticleFloats = 8;   // position, size, colour
constexpr int kShadowSize = 1024;

// The look of the world: one warm sun, a cool sky and distance fog into the horizon.
const Vector3 kLightDir = Vector3{-0.55f, -1.0f, 0.45f}.Normalized();  // where the light travels
constexpr Vector3 kLightColor{1.0f, 0.95f, 0.88f};
constexpr Vector3 kSkyAmbient{0.36f, 0.42f, 0.50f};
constexpr Vector3 kGroundAmbient{0.24f, 0.21f, 0.18f};
constexpr Vector3 kZenith{0.20f, 0.42f, 0.55f};
constexpr Vector3 kHorizon{0.80f, 0.84f, 0.80f};
constexpr Vector3 kGroundFar{0.50f, 0.46f, 0.40f};

// The instanced shape's inputs and its placement in the world, shared by the lit pass and the shadow pass.
const char* kInstancedShape = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in float aCap;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iSize;
uniform mat4 uViewProj;
mat4 instanceModel() { return mat4(iModel0, iModel1, iModel2, iModel3); }
vec4 instanceWorld(mat4 model) { return model * vec4(aPos * iSize.xyz + vec3(0.0, aCap * iSize.w, 0.0), 1.0); }
)";

const std::string kShapeVertex = std::string(kInstancedShape) + R"(
layout(location = 1) in vec3 aNormal;
layout(location = 8) in vec4 iColor;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec3 vColor;
out vec3 vShadow;
void main() {
    mat4 model = instanceModel();
    vec4 world = instanceWorld(model);
    vec3 n = normalize(mat3(model) * (aNormal / max(abs(iSize.xyz), vec3(1e-4))));
    vNormal = n;
    vWorld = world.xyz;
    vColor = iColor.rgb;
    vec4 s = uLightViewProj * vec4(world.xyz + n * 0.025, 1.0);
    vShadow = s.xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

const char* kShapeFragment = R"(#version 300 es
precision highp float;
precision mediump sampler2DShadow;
in vec3 vNormal;
in vec3 vWorld;
in vec3 vColor;
in vec3 vShadow;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float shadowAt(vec3 p) {
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Two bilinear comparisons half a texel apart: eight depth tests, a soft edge for little cost.
    float z = p.z - 0.0008;
    vec2 o = vec2(uShadowTexel * 0.6, uShadowTexel * 0.25);
    float s = texture(uShadowMap, vec3(p.xy + o, z));
    s += texture(uShadowMap, vec3(p.xy - o, z));
    return s * 0.5;
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = vColor * vColor;  // sRGB to linear, near enough for flat colours
    vec3 l = -uLightDir;
    float ndl = max(dot(n, l), 0.0);
    float lit = ndl > 0.0 ? shadowAt(vShadow) : 0.0;
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
    nh *= nh; nh *= nh; nh *= nh; nh *= nh; nh *= nh;  // ^32
    float specular = nh * 0.22 * lit;
    float rim = 1.0 - max(dot(n, v), 0.0);
    rim *= rim; rim *= rim * 0.12;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 c = albedo * (ambient + uLightColor * ndl * lit) + uLightColor * specular + uSkyAmbient * rim;
    c = c / (1.0 + c * 0.25);  // a soft shoulder keeps highlights from clipping
    c = sqrt(c);
    float fog = smoothstep(uFog.x, uFog.y, length(vWorld - uCameraPos));
    fragColor = vec4(mix(c, uFogColor, fog), 1.0);
}
)";

const std::string kShadowVertex = std::string(kInstancedShape) + R"(
void main() { gl_Position = uViewProj * instanceWorld(instanceModel()); }
)";

const char* kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

const char* kSkyVertex = R"(#version 300 es
uniform mat3 uCameraBasis;  // columns: the camera's right, up and forward in the world
uniform vec2 uTanHalfFov;   // horizontal and vertical
out vec3 vDir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    // The view ray is linear across the screen before it is normalised, so the corners' rays interpolate.
    vDir = uCameraBasis * vec3(p * uTanHalfFov, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn after the shapes, only where nothing stands
}
)";

const char* kSkyFragment = R"(#version 300 es
precision mediump float;
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vDir);
    vec3 c;
    if (dir.y >= 0.0) c = mix(uHorizon, uZenith, sqrt(smoothstep(0.0, 0.7, dir.y)));
    else c = mix(uHorizon, uGround, smoothstep(0.0, 0.12, -dir.y));
    float sun = max(dot(dir, -uSunDir), 0.0);
    sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun; sun *= sun;  // ^256
    fragColor = vec4(c + vec3(1.0, 0.9, 0.7) * sun * 0.6, 1.0);
}
)";

const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 world = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    if (d >= 1.0) discard;
    float a = vColor.a * pow(1.0 - d, 1.3);
    // Premultiplied with half the alpha: bright sparks add up, dark smoke still darkens.
    fragColor = vec4(vColor.rgb * a, a * 0.5);
}
)";

// Mesa's llvmpipe and softpipe, and the other CPU rasterisers, name themselves in GL_RENDERER.
bool SoftwareRasteriser() {
    const GLubyte* name = glGetString(GL_RENDERER);
    if (!name) return false;
    const std::string renderer(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (renderer.find(soft) != std::string::npos) return true;
    return false;
}

struct MeshGpu {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei indexCount = 0;
};

// The instance list of one kind in one view: shadow casters first so the shadow pass draws a prefix.
struct InstanceList {
    std::vector<float> casters;
    std::vector<float> others;
    void Clear() {
        casters.clear();
        others.clear();
    }
    int casterCount() const { return static_cast<int>(casters.size() / kInstanceFloats); }
    int count() const { return static_cast<int>((casters.size() + others.size()) / kInstanceFloats); }
};

struct ViewShapes {
    InstanceList kinds[4];
    void Clear() {
        for (auto& k : kinds) k.Clear();
    }
    int count() const {
        int n = 0;
        for (const auto& k : kinds) n += k.count();
        return n;
    }
};

Vector3 Translation(const Mat4& m) { return {m.at(0, 3), m.at(1, 3), m.at(2, 3)}; }

}  // namespace

struct Renderer::Impl {
    RendererOptions options;
    gl::Font font;
    gl::UiBatch ui;
    std::unique_ptr<gl::UiPainter> painter;
    RenderStats stats;
    bool ready = false;

    GLuint shapeProgram = 0, shadowProgram = 0, skyProgram = 0, particleProgram = 0;
    struct {
        GLint viewProj, lightViewProj, lightDir, lightColor, skyAmbient, groundAmbient, cameraPos, fogColor, fog,
            shadowTexel, shadowMap;
    } su{};
    GLint shadowViewProj = -1;
    struct {
        GLint cameraBasis, tanHalfFov, zenith, horizon, ground, sunDir;
    } sky{};
    struct {
        GLint viewProj, right, up;
    } pu{};
    MeshGpu meshes[4];
    GLuint skyVao = 0;
    GLuint particleVao = 0, particleQuad = 0, particleInstances = 0;
    GLuint shadowTex = 0, shadowFbo = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0, resolveFbo = 0, resolveColor = 0;
    int targetW = 0, targetH = 0, samples = 0;
    bool drewFrame = false;
    bool directPresent = true;   // the window takes a blit from the scene target
    bool presentChecked = false;
    bool resolved = false;       // the resolve target holds the last frame

    // Per frame, reused.
    ViewShapes mainShapes, insetShapes;
    std::vector<float> particles;
    std::vector<float> upload;
    std::vector<CanvasElement> elements;
    const GameObject* canvasRoot = nullptr;
    const GameObject* insetObject = nullptr;
    Mat4 insetWorld;

    bool Init(std::string& error);
    void Release();
    bool EnsureTargets(int w, int h);
    void Collect(World& world);
    void Walk(const GameObject& object, const Mat4& parent, ViewShapes* shapes, bool particlesToo);
    void AddShape(const Shape& shape, const Mat4& world, ViewShapes& shapes);
    void AddParticles(const ParticleSystem& effect);
    // One view's shapes go to the instance buffers once; its shadow pass and its lit pass both draw from them.
    void UploadShapes(const ViewShapes& shapes);
    Mat4 RenderShadow(const ViewShapes& shapes, Vector3 centre, float radius);
    void DrawShapes(const ViewShapes& shapes, const Mat4& viewProj, const Mat4& lightViewProj, Vector3 eye);
    void DrawKind(int kind, int instances);
    void DrawSky(Quaternion rotation, float fovDegrees, float aspect);
    void DrawParticles(const Mat4& viewProj, Quaternion cameraRotation);
    void Draw(World& world, AssetDatabase* assets, int w, int h, const std::string& overlay);
    void Resolve();
};

void Renderer::Impl::Resolve() {
    if (resolved) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, targetW, targetH, 0, 0, targetW, targetH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    resolved = true;
}

bool Renderer::Impl::Init(std::string& error) {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version || std::strstr(reinterpret_cast<const char*>(version), "OpenGL ES 3") == nullptr) {
        error = std::string("an OpenGL ES 3 context is needed, found ") +
                (version ? reinterpret_cast<const char*>(version) : "none");
        return false;
    }
    std::string fontErrors;
    bool fontLoaded = false;
    for (const auto& file : options.fontFiles) {
        std::string e;
        if (font.Load(file, e)) {
            fontLoaded = true;
            break;
        }
        fontErrors += (fontErrors.empty() ? "" : "; ") + e;
    }
    if (!fontLoaded) {
        error = "no UI font could be loaded" + (fontErrors.empty() ? std::string() : ": " + fontErrors);
        return false;
    }
    if (!ui.Init(error)) return false;
    ui.SetAtlas(font.atlas(), font.atlasWidth(), font.atlasHeight());
    painter = std::make_unique<gl::UiPainter>(ui, font);

    shapeProgram = gl::BuildProgram("shape", kShapeVertex.c_str(), kShapeFragment, error);
    shadowProgram = shapeProgram ? gl::BuildProgram("shadow", kShadowVertex.c_str(), kShadowFragment, error) : 0;
    skyProgram = shadowProgram ? gl::BuildProgram("sky", kSkyVertex, kSkyFragment, error) : 0;
    particleProgram = skyProgram ? gl::BuildProgram("particle", kParticleVertex, kParticleFragment, error) : 0;
    if (!particleProgram) return false;
    su.viewProj = glGetUniformLocation(shapeProgram, "uViewProj");
    su.lightViewProj = glGetUniformLocation(shapeProgram, "uLightViewProj");
    su.lightDir = glGetUniformLocation(shapeProgram, "uLightDir");
    su.lightColor = glGetUniformLocation(shapeProgram, "uLightColor");
    su.skyAmbient = glGetUniformLocation(shapeProgram, "uSkyAmbient");
    su.groundAmbient = glGetUniformLocation(shapeProgram, "uGroundAmbient");
    su.cameraPos = glGetUniformLocation(shapeProgram, "uCameraPos");
    su.fogColor = glGetUniformLocation(shapeProgram, "uFogColor");
    su.fog = glGetUniformLocation(shapeProgram, "uFog");
    su.shadowTexel = glGetUniformLocation(shapeProgram, "uShadowTexel");
    su.shadowMap = glGetUniformLocation(shapeProgram, "uShadowMap");
    shadowViewProj = glGetUniformLocation(shadowProgram, "uViewProj");
    sky.cameraBasis = glGetUniformLocation(skyProgram, "uCameraBasis");
    sky.tanHalfFov = glGetUniformLocation(skyProgram, "uTanHalfFov");
    sky.zenith = glGetUniformLocation(skyProgram, "uZenith");
    sky.horizon = glGetUniformLocation(skyProgram, "uHorizon");
    sky.ground = glGetUniformLocation(skyProgram, "uGround");
    sky.sunDir = glGetUniformLocation(skyProgram, "uSunDir");
    pu.viewProj = glGetUniformLocation(particleProgram, "uViewProj");
    pu.right = glGetUniformLocation(particleProgram, "uRight");
    pu.up = glGetUniformLocation(particleProgram, "uUp");

    // Shape meshes, indexed by Shape::Kind, each with its instance buffer wired as per-instance attributes.
    const gl::MeshData data[4] = {gl::MakeBox(), gl::MakeSphere(24, 14), gl::MakeCapsule(20, 6),
                                  gl::MakeCylinder(24)};
    for (int k = 0; k < 4; ++k) {
        MeshGpu& m = meshes[k];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glGenBuffers(1, &m.instances);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].vertices.size() * sizeof(gl::MeshVertex)),
                     data[k].vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(gl::MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        const GLsizei istride = kInstanceFloats * sizeof(float);
        for (GLuint a = 0; a < 6; ++a) {
            glEnableVertexAttribArray(3 + a);
            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, istride,
                                  reinterpret_cast<const void*>(static_cast<size_t>(a) * 4 * sizeof(float)));
            glVertexAttribDivisor(3 + a, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].indices.size() * sizeof(uint16_t)),
                     data[k].indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data[k].indices.size());
        glBindVertexArray(0);
    }
    glGenVertexArrays(1, &skyVao);

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleQuad);
    glGenBuffers(1, &particleInstances);
    glBindVertexArray(particleVao);
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);

    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map framebuffer is incomplete";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int wanted = options.msaaSamples;
    if (wanted == RendererOptions::kAutoSamples) wanted = SoftwareRasteriser() ? 0 : 4;
    samples = wanted <= 1 ? 0 : std::min(wanted, static_cast<int>(maxSamples));
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    ready = true;
    return true;
}

void Renderer::Impl::Release() {
    if (!ready) return;
    ui.Release();
    for (GLuint p : {shapeProgram, shadowProgram, skyProgram, particleProgram})
        if (p) glDeleteProgram(p);
    for (MeshGpu& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteBuffers(1, &m.instances);
    }
    glDeleteVertexArrays(1, &skyVao);
    glDeleteVertexArrays(1, &particleVao);
    glDeleteBuffers(1, &particleQuad);
    glDeleteBuffers(1, &particleInstances);
    glDeleteTextures(1, &shadowTex);
    glDeleteFramebuffers(1, &shadowFbo);
    for (GLuint f : {sceneFbo, resolveFbo})
        if (f) glDeleteFramebuffers(1, &f);
    for (GLuint r : {sceneColor, sceneDepth, resolveColor})
        if (r) glDeleteRenderbuffers(1, &r);
    ready = false;
}

bool Renderer::Impl::EnsureTargets(int w, int h) {
    if (w == targetW && h == targetH && sceneFbo) return true;
    presentChecked = false;  // a new size may change what the window's framebuffer accepts
    directPresent = true;
    for (GLuint f : {sceneFbo, resolveFbo})
        if (f) glDeleteFramebuffers(1, &f);
    for (GLuint r : {sceneColor, sceneDepth, resolveColor})
        if (r) glDeleteRenderbuffers(1, &r);
    glGenFramebuffers(1, &sceneFbo);
    glGenRenderbuffers(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const bool sceneOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenFramebuffers(1, &resolveFbo);
    glGenRenderbuffers(1, &resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    const bool resolveOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetW = w;
    targetH = h;
    return sceneOk && resolveOk;
}

void Renderer::Impl::AddShape(const Shape& shape, const Mat4& world, ViewShapes& shapes) {
    const Mat4 model = world * Mat4::TRS(shape.offset, Quaternion::Euler(shape.rotation), Vector3::One());
    float size[4] = {0, 0, 0, 0};
    const Vector3 s = shape.size;
    switch (shape.kind) {
        case Shape::Kind::Box: size[0] = s.x, size[1] = s.y, size[2] = s.z; break;
        case Shape::Kind::Sphere: size[0] = size[1] = size[2] = s.x; break;
        case Shape::Kind::Capsule:
            size[0] = size[1] = size[2] = s.x;
            size[3] = std::max(0.0f, s.y * 0.5f - s.x * 0.5f);
            break;
        case Shape::Kind::Cylinder: size[0] = s.x, size[1] = s.y, size[2] = s.x; break;
    }
    const int kind = std::clamp(static_cast<int>(shape.kind), 0, 3);
    InstanceList& list = shapes.kinds[kind];
    std::vector<float>& out = shape.castShadow ? list.casters : list.others;
    out.insert(out.end(), model.m, model.m + 16);
    out.insert(out.end(), size, size + 4);
    const Color c = shape.color;
    out.insert(out.end(), {c.r, c.g, c.b, c.a});
}

void Renderer::Impl::AddParticles(const ParticleSystem& effect) {
    for (const Particle& p : effect.particles()) {
        const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0;
        particles.insert(particles.end(), {p.position.x, p.position.y, p.position.z, p.size * (1 - 0.35f * t),
                                           p.color.r, p.color.g, p.color.b, p.color.a * (1 - t * t)});
    }
}

void Renderer::Impl::Walk(const GameObject& object, const Mat4& parent, ViewShapes* shapes, bool particlesToo) {
    const Transform& t = object.transform();
    const Mat4 world = parent * Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    for (const auto& c : object.components()) {
        if (c->IsDestroying() || !c->enabled()) continue;
        if (const auto* shape = dynamic_cast<const Shape*>(c.get())) {
            if (shapes) AddShape(*shape, world, *shapes);
        } else if (const auto* effect = dynamic_cast<const ParticleSystem*>(c.get())) {
            if (particlesToo) AddParticles(*effect);
        }
    }
    for (const Transform* child : t.children())
        if (child->gameObject().activeSelf()) Walk(child->gameObject(), world, shapes, particlesToo);
}

void Renderer::Impl::Collect(World& world) {
    mainShapes.Clear();
    insetShapes.Clear();
    particles.clear();
    canvasRoot = nullptr;
    insetObject = nullptr;
    for (const GameObject* root : world.Roots()) {
        if (!root->activeSelf() || root->IsDestroying()) continue;
        if (root->name() == options.canvasRoot) {
            if (!canvasRoot) canvasRoot = root;
            continue;  // the canvas draws in the UI pass, its effects too
        }
        if (!options.insetRoot.empty() && root->name() == options.insetRoot) {
            insetObject = root;
            const Transform& t = root->transform();
            insetWorld = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
            Walk(*root, Mat4{}, &insetShapes, false);
            continue;
        }
        Walk(*root, Mat4{}, &mainShapes, true);
    }
}

void Renderer::Impl::UploadShapes(const ViewShapes& shapes) {
    for (int k = 0; k < 4; ++k) {
        const InstanceList& list = shapes.kinds[k];
        if (list.count() == 0) continue;
        upload.assign(list.casters.begin(), list.casters.end());
        upload.insert(upload.end(), list.others.begin(), list.others.end());
        glBindBuffer(GL_ARRAY_BUFFER, meshes[k].instances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(float)), upload.data(),
                     GL_STREAM_DRAW);
    }
}

void Renderer::Impl::DrawKind(int kind, int instances) {
    if (instances == 0) return;
    glBindVertexArray(meshes[kind].vao);
    glDrawElementsInstanced(GL_TRIANGLES, meshes[kind].indexCount, GL_UNSIGNED_SHORT, nullptr, instances);
    ++stats.drawCalls;
}

Mat4 Renderer::Impl::RenderShadow(const ViewShapes& shapes, Vector3 centre, float radius) {
    const Vector3 eye = centre - kLightDir * (radius * 3);
    const Quaternion rot = Quaternion::LookRotation(kLightDir, std::fabs(kLightDir.y) > 0.99f ? Vector3::Forward()
                                                                                                : Vector3::Up());
    Mat4 view = Mat4::View(eye, rot);
    // Whole shadow-map texels: the map does not crawl when the centre moves a little.
    const float texel = 2 * radius / kShadowSize;
    Vector3 c = view.TransformPoint(centre);
    view.at(0, 3) -= c.x - std::floor(c.x / texel) * texel;
    view.at(1, 3) -= c.y - std::floor(c.y / texel) * texel;
    const Mat4 lightViewProj = Mat4::Ortho(-radius, radius, -radius, radius, 0.1f, radius * 6) * view;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, lightViewProj.m);
    for (int k = 0; k < 4; ++k) DrawKind(k, shapes.kinds[k].casterCount());  // casters lead each buffer
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    return lightViewProj;
}

void Renderer::Impl::DrawShapes(const ViewShapes& shapes, const Mat4& viewProj, const Mat4& lightViewProj,
                                Vector3 eye) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the view mirrors Z (see Mat4::View)
    glUseProgram(shapeProgram);
    glUniformMatrix4fv(su.viewProj, 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(su.lightViewProj, 1, GL_FALSE, lightViewProj.m);
    glUniform3f(su.lightDir, kLightDir.x, kLightDir.y, kLightDir.z);
    glUniform3f(su.lightColor, kLightColor.x, kLightColor.y, kLightColor.z);
    glUniform3f(su.skyAmbient, kSkyAmbient.x, kSkyAmbient.y, kSkyAmbient.z);
    glUniform3f(su.groundAmbient, kGroundAmbient.x, kGroundAmbient.y, kGroundAmbient.z);
    glUniform3f(su.cameraPos, eye.x, eye.y, eye.z);
    glUniform3f(su.fogColor, kHorizon.x, kHorizon.y, kHorizon.z);
    glUniform2f(su.fog, 14.0f, 45.0f);
    glUniform1f(su.shadowTexel, 1.0f / kShadowSize);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glUniform1i(su.shadowMap, 1);
    // Round shapes first: fighters stand in front of the floor and walls (boxes), whose hidden pixels the depth
    // test then skips before shading.
    for (int k : {2, 1, 3, 0}) DrawKind(k, shapes.kinds[k].count());
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::DrawSky(Quaternion rotation, float fovDegrees, float aspect) {
    const Vector3 r = rotation * Vector3::Right(), u = rotation * Vector3::Up(), f = rotation * Vector3::Forward();
    const float basis[9] = {r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z};
    const float tanY = std::tan(fovDegrees * kDeg2Rad * 0.5f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram);
    glUniformMatrix3fv(sky.cameraBasis, 1, GL_FALSE, basis);
    glUniform2f(sky.tanHalfFov, tanY * aspect, tanY);
    glUniform3f(sky.zenith, kZenith.x, kZenith.y, kZenith.z);
    glUniform3f(sky.horizon, kHorizon.x, kHorizon.y, kHorizon.z);
    glUniform3f(sky.ground, kGroundFar.x, kGroundFar.y, kGroundFar.z);
    glUniform3f(sky.sunDir, kLightDir.x, kLightDir.y, kLightDir.z);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    ++stats.drawCalls;
}

void Renderer::Impl::DrawParticles(const Mat4& viewProj, Quaternion cameraRotation) {
    if (particles.empty()) return;
    const Vector3 right = cameraRotation * Vector3::Right();
    const Vector3 up = cameraRotation * Vector3::Up();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(particleProgram);
    glUniformMatrix4fv(pu.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform3f(pu.right, right.x, right.y, right.z);
    glUniform3f(pu.up, up.x, up.y, up.z);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(float)), particles.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(particleVao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size() / kParticleFloats));
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
}

void Renderer::Impl::Draw(World& world, AssetDatabase* assets, int w, int h, const std::string& overlay) {
    if (!ready || w <= 0 || h <= 0) return;
    stats = {};
    if (!EnsureTargets(w, h)) return;
    Collect(world);
    stats.shapes = mainShapes.count();
    stats.insetShapes = insetObject ? insetShapes.count() : 0;
    stats.particles = static_cast<int>(particles.size() / kParticleFloats);

    // The live camera: the brain's blended pose, or a default view before any camera has spoken.
    Vector3 eye{0, 1.6f, -4};
    Quaternion rotation = Quaternion::LookRotation(Vector3{0, 1, 0} - eye);
    // A window narrower than 16:9 widens the view as the live camera asks, so both fighters stay in sight.
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    float fov = FitFieldOfView(50, aspect);
    Vector3 focus{0, 1, 0};
    if (const CameraBrain* brain = world.FindSystem<CameraBrain>(); brain && brain->Live()) {
        eye = brain->position();
        rotation = brain->rotation();
        fov = brain->FieldOfViewFor(aspect);
        const Transform* target = brain->Live()->LookAt();
        focus = target ? target->position() : eye + rotation * Vector3::Forward() * 4.0f;
    }
    const Mat4 viewProj = Mat4::Perspective(fov, aspect, 0.05f, 200.0f) * Mat4::View(eye, rotation);

    UploadShapes(mainShapes);
    const Mat4 lightViewProj = RenderShadow(mainShapes, Vector3{focus.x, 0, focus.z}, 6.5f);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(kHorizon.x, kHorizon.y, kHorizon.z, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawShapes(mainShapes, viewProj, lightViewProj, eye);
    DrawSky(rotation, fov, aspect);
    DrawParticles(viewProj, rotation);

    // The canvas is laid out first: the inset shows in the rectangle of its frame object.
    const CanvasMetrics metrics = CanvasMetrics::Fit(w, h, options.canvasReference);
    elements.clear();
    if (canvasRoot) LayoutCanvas(*canvasRoot, metrics, elements);
    const CanvasElement* insetFrame = nullptr;
    if (insetObject && canvasRoot && !options.insetFrame.empty())
        if (const Transform* frame = canvasRoot->transform().Find(options.insetFrame))
            insetFrame = FindElement(elements, &frame->gameObject());
    if (!insetFrame) insetObject = nullptr;  // no frame on the screen: the inset is not drawn

    // The inset's fixed camera in front of its object, looking at its middle, and its viewport in pixels.
    Mat4 insetViewProj;
    Vector3 insetEye{}, insetAt{};
    int ix = 0, iy = 0, iw = 1, ih = 1;
    if (insetObject) {
        insetAt = Translation(insetWorld);
        const Vector3 forward = insetObject->transform().localRotation() * Vector3::Forward();
        insetEye = insetAt + forward * 4.6f + Vector3{0, 1.2f, 0};
        const Quaternion insetRot = Quaternion::LookRotation((insetAt + Vector3{0, 0.9f, 0}) - insetEye);
        const Vector2 p0 = insetFrame->frame.Apply(insetFrame->rectMin), p1 = insetFrame->frame.Apply(insetFrame->rectMax);
        ix = static_cast<int>(std::floor(std::min(p0.x, p1.x)));
        iy = static_cast<int>(std::floor(std::min(p0.y, p1.y)));
        iw = std::max(1, static_cast<int>(std::ceil(std::max(p0.x, p1.x))) - ix);
        ih = std::max(1, static_cast<int>(std::ceil(std::max(p0.y, p1.y))) - iy);
        insetViewProj = Mat4::Perspective(30.0f, static_cast<float>(iw) / static_cast<float>(ih), 0.05f, 50.0f) *
                        Mat4::View(insetEye, insetRot);
    }

    // The canvas, then the inset's backdrop on top of it.
    painter->SetAssets(assets);
    ui.Begin(w, h);
    if (canvasRoot) {
        const Vector3 origin = canvasRoot->transform().position();
        for (const CanvasElement& e : elements) painter->DrawElement(e, metrics, origin);
    }
    const Affine2 canvasFrame = Affine2::Translate(metrics.centre) * Affine2::Scale({metrics.scale, metrics.scale});
    if (insetObject) {
        const Vector2 insetMin = insetFrame->rectMin, insetMax = insetFrame->rectMax;
        gl::UiQuad backdrop;
        backdrop.min = insetMin;
        backdrop.max = insetMax;
        backdrop.color = options.insetBackdrop;
        backdrop.color.a *= insetFrame->alpha;
        backdrop.radius = 14;
        backdrop.gradient = 0.18f;
        ui.Add(insetFrame->frame, backdrop);
        // A soft pool of shade where the object stands: the inset has no floor to catch a shadow.
        const Vector3 ndc = insetViewProj.TransformPoint(insetAt);
        const Vector2 feet{insetMin.x + (ndc.x * 0.5f + 0.5f) * (insetMax.x - insetMin.x),
                           insetMin.y + (ndc.y * 0.5f + 0.5f) * (insetMax.y - insetMin.y)};
        gl::UiQuad pool;
        pool.kind = gl::UiKind::Ellipse;
        pool.min = {feet.x - 70, feet.y - 14};
        pool.max = {feet.x + 70, feet.y + 14};
        pool.softness = 12;
        pool.color = {0, 0, 0, 0.45f * insetFrame->alpha};
        ui.Add(insetFrame->frame, pool);
    }
    ui.End();
    stats.uiQuads += ui.quads();
    stats.drawCalls += ui.drawCalls();

    if (insetObject) {
        UploadShapes(insetShapes);
        const Mat4 insetLight = RenderShadow(insetShapes, insetAt, 2.0f);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glViewport(ix, iy, iw, ih);
        glEnable(GL_SCISSOR_TEST);
        glScissor(ix, iy, iw, ih);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawShapes(insetShapes, insetViewProj, insetLight, insetEye);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, w, h);
    }

    if (!overlay.empty()) {
        ui.Begin(w, h);
        gl::UiQuad dim;
        dim.min = metrics.visible * -0.5f;
        dim.max = metrics.visible * 0.5f;
        dim.color = {0.04f, 0.05f, 0.08f, 0.62f};
        ui.Add(canvasFrame, dim);
        const auto nl = overlay.find('\n');
        painter->DrawText(canvasFrame, {-600, 10}, {600, 110}, overlay.substr(0, nl), 72, gl::TextAlign::Center,
                          Color::White());
        if (nl != std::string::npos)
            painter->DrawText(canvasFrame, {-600, -70}, {600, -10}, overlay.substr(nl + 1), 30, gl::TextAlign::Center,
                              {0.85f, 0.88f, 0.95f, 1});
        ui.End();
        stats.uiQuads += ui.quads();
        stats.drawCalls += ui.drawCalls();
    }

    glDisable(GL_BLEND);
    // Shown with one blit straight from the scene target when the window's framebuffer takes it (formats
    // must match to resolve samples); otherwise through the resolve target.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    resolved = false;
    if (directPresent) {
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (!presentChecked) {
            presentChecked = true;
            directPresent = glGetError() == GL_NO_ERROR;
        }
    }
    if (!directPresent) {
        Resolve();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    drewFrame = true;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() { impl_->Release(); }

bool Renderer::Init(const RendererOptions& options, std::string& error) {
    impl_->options = options;
    return impl_->Init(error);
}

void Renderer::Draw(World& world, AssetDatabase* assets, int width, int height, const std::string& overlay) {
    impl_->Draw(world, assets, width, height, overlay);
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!impl_->drewFrame) return false;
    width = impl_->targetW;
    height = impl_->targetH;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    impl_->Resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; image files start at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return true;
}

const RenderStats& Renderer::stats() const { return impl_->stats; }

std::string Renderer::Description() const {
    const auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("unknown");
    };
    std::string samples = impl_->samples > 1 ? std::to_string(impl_->samples) + "x multisampling" : "no multisampling";
    return text(GL_RENDERER) + ", " + text(GL_VERSION) + ", " + samples;
}

}  // namespace platform
