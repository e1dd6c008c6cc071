// The GLES 3.0 renderer: a frame gathers what the world shows, then runs its passes in order (shadow, world,
// sky, effects, UI, the inset's own shadow and world, the overlay) and presents the picture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/camera/VirtualCamera.h"
#include "platform/core/World.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/Buffers.h"
#include "platform/render/gl/DrawList.h"
#include "platform/render/gl/EffectsPass.h"
#include "platform/render/gl/ShadowPass.h"
#include "platform/render/gl/ShapeGeometry.h"
#include "platform/render/gl/SkyPass.h"
#include "platform/render/gl/Targets.h"
#include "platform/render/gl/UiPass.h"
#include "platform/render/gl/View.h"
#include "platform/render/gl/WorldPass.h"

namespace platform {

using gl::Mat4;

namespace {

constexpr int kShadowSize = 1024;

// Mesa's llvmpipe and softpipe, and the other CPU rasterisers, name themselves in GL_RENDERER.
bool SoftwareRasteriser() {
    const GLubyte* name = glGetString(GL_RENDERER);
    if (!name) return false;
    const std::string renderer(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (renderer.find(soft) != std::string::npos) return true;
    return false;
}

Vector3 Translation(const Mat4& m) { return {m.at(0, 3), m.at(1, 3), m.at(2, 3)}; }

}  // namespace

struct Renderer::Impl {
    RendererOptions options;
    RenderStats stats;
    bool ready = false;
    bool drewFrame = false;

    // The shared core: targets, the per-view uniform block, the shapes' geometry.
    gl::SceneTarget target;
    gl::FrameUniforms frameUniforms;
    gl::ShapeGeometry shapes;
    // The passes, in the order a frame runs them.
    gl::ShadowPass shadow;
    gl::WorldPass worldPass;
    gl::SkyPass sky;
    gl::EffectsPass effects;
    gl::UiPass ui;

    gl::FrameItems items;  // reused every frame

    bool Init(std::string& error);
    void Release();
    void Draw(World& world, AssetDatabase* assets, int w, int h, const std::string& overlay);
    gl::View MainView(World& world, int w, int h, Vector3& focus) const;
    // The inset's fixed camera in front of its object, looking at its middle; its viewport in pixels.
    gl::View InsetView(const CanvasMetrics& metrics, int& x, int& y, int& w, int& h) const;
    // One view's world: its shadow map, then its lit objects into its viewport of the scene target, inside a
    // scissor with its own depth when `inset`.
    void DrawViewWorld(const gl::ViewItems& view, gl::View& camera, Vector3 shadowCentre, float shadowRadius,
                       int x, int y, int w, int h, bool inset);
};

bool Renderer::Impl::Init(std::string& error) {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version || std::strstr(reinterpret_cast<const char*>(version), "OpenGL ES 3") == nullptr) {
        error = std::string("an OpenGL ES 3 context is needed, found ") +
                (version ? reinterpret_cast<const char*>(version) : "none");
        return false;
    }
    if (!ui.Init(options.fontFiles, error)) return false;
    if (!shadow.Init(error) || !worldPass.Init(error) || !sky.Init(error) || !effects.Init(error)) return false;
    frameUniforms.Init();
    shapes.Init();

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int wanted = options.msaaSamples;
    if (wanted == RendererOptions::kAutoSamples) wanted = SoftwareRasteriser() ? 0 : 4;
    target.SetSamples(wanted <= 1 ? 0 : std::min(wanted, static_cast<int>(maxSamples)));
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
    effects.Release();
    sky.Release();
    worldPass.Release();
    shadow.Release();
    shapes.Release();
    frameUniforms.Release();
    target.Release();
    ready = false;
}

gl::View Renderer::Impl::MainView(World& world, int w, int h, Vector3& focus) const {
    // The live camera: the brain's blended pose, or a default view before any camera has spoken.
    gl::View v;
    v.eye = {0, 1.6f, -4};
    v.rotation = Quaternion::LookRotation(Vector3{0, 1, 0} - v.eye);
    v.fovDegrees = 50;
    focus = {0, 1, 0};
    if (const CameraBrain* brain = world.FindSystem<CameraBrain>(); brain && brain->Live()) {
        v.eye = brain->position();
        v.rotation = brain->rotation();
        v.fovDegrees = brain->fieldOfView();
        const Transform* target = brain->Live()->LookAt();
        focus = target ? target->position() : v.eye + v.rotation * Vector3::Forward() * 4.0f;
    }
    // A window narrower than 16:9 keeps the horizontal view of 16:9, so both fighters stay in a portrait window.
    v.aspect = static_cast<float>(w) / static_cast<float>(h);
    constexpr float kReferenceAspect = 16.0f / 9.0f;
    if (v.aspect < kReferenceAspect)
        v.fovDegrees = std::min(
            110.0f, 2 * std::atan(std::tan(v.fovDegrees * kDeg2Rad * 0.5f) * kReferenceAspect / v.aspect) * kRad2Deg);
    v.viewProj = Mat4::Perspective(v.fovDegrees, v.aspect, 0.05f, 200.0f) * Mat4::View(v.eye, v.rotation);
    return v;
}

gl::View Renderer::Impl::InsetView(const CanvasMetrics& metrics, int& x, int& y, int& w, int& h) const {
    const Vector2 insetMin = options.insetCentre - options.insetSize * 0.5f;
    const Vector2 insetMax = options.insetCentre + options.insetSize * 0.5f;
    const Vector3 at = Translation(items.insetWorld);
    const Vector3 forward = items.insetRoot->transform().localRotation() * Vector3::Forward();
    gl::View v;
    v.eye = at + forward * 4.6f + Vector3{0, 1.2f, 0};
    v.rotation = Quaternion::LookRotation((at + Vector3{0, 0.9f, 0}) - v.eye);
    v.fovDegrees = 30;
    const Vector2 p0 = metrics.ToPixels(insetMin), p1 = metrics.ToPixels(insetMax);
    x = static_cast<int>(std::floor(p0.x));
    y = static_cast<int>(std::floor(p0.y));
    w = std::max(1, static_cast<int>(std::ceil(p1.x)) - x);
    h = std::max(1, static_cast<int>(std::ceil(p1.y)) - y);
    v.aspect = static_cast<float>(w) / static_cast<float>(h);
    v.viewProj = Mat4::Perspective(v.fovDegrees, v.aspect, 0.05f, 50.0f) * Mat4::View(v.eye, v.rotation);
    return v;
}

void Renderer::Impl::DrawViewWorld(const gl::ViewItems& view, gl::View& camera, Vector3 shadowCentre,
                                   float shadowRadius, int x, int y, int w, int h, bool inset) {
    shapes.Upload(view);
    shadow.Fit(camera, shadowCentre, shadowRadius, kShadowSize);
    frameUniforms.Set(camera.Block());
    stats.drawCalls += shadow.Draw(shapes);
    target.Bind();
    glViewport(x, y, w, h);
    if (inset) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    stats.drawCalls += worldPass.Draw(shapes, shadow.map());
    if (inset) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, target.width(), target.height());
    }
}

void Renderer::Impl::Draw(World& world, AssetDatabase* assets, int w, int h, const std::string& overlay) {
    if (!ready || w <= 0 || h <= 0) return;
    stats = {};
    ui.ResetCounts();
    if (!target.Ensure(w, h)) return;
    gl::Gather(world, {options.canvasRoot, options.insetRoot}, items);
    stats.shapes = items.main.shapeCount();
    stats.insetShapes = items.insetRoot ? items.inset.shapeCount() : 0;
    stats.particles = static_cast<int>(items.particles.size() / gl::kParticleFloats);

    Vector3 focus;
    gl::View main = MainView(world, w, h, focus);
    target.Bind();  // the main view's clear; its shadow pass runs first, into its own target
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(gl::kHorizon.x, gl::kHorizon.y, gl::kHorizon.z, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    DrawViewWorld(items.main, main, Vector3{focus.x, 0, focus.z}, 6.5f, 0, 0, w, h, false);
    stats.drawCalls += sky.Draw(main);
    stats.drawCalls += effects.Draw(items.particles, main);

    // The canvas, with the inset's backdrop on top of it; then the inset's own world inside that backdrop.
    const CanvasMetrics metrics = CanvasMetrics::Fit(w, h, options.canvasReference);
    int ix = 0, iy = 0, iw = 1, ih = 1;
    gl::View inset;
    gl::InsetBackdrop backdrop;
    if (items.insetRoot) {
        inset = InsetView(metrics, ix, iy, iw, ih);
        backdrop.min = options.insetCentre - options.insetSize * 0.5f;
        backdrop.max = options.insetCentre + options.insetSize * 0.5f;
        backdrop.color = options.insetBackdrop;
        const Vector3 ndc = inset.viewProj.TransformPoint(Translation(items.insetWorld));
        backdrop.feet = {backdrop.min.x + (ndc.x * 0.5f + 0.5f) * (backdrop.max.x - backdrop.min.x),
                         backdrop.min.y + (ndc.y * 0.5f + 0.5f) * (backdrop.max.y - backdrop.min.y)};
    }
    target.Bind();
    glViewport(0, 0, w, h);
    ui.DrawCanvas(items.canvas, assets, w, h, metrics, items.insetRoot ? &backdrop : nullptr);
    if (items.insetRoot) DrawViewWorld(items.inset, inset, Translation(items.insetWorld), 2.0f, ix, iy, iw, ih, true);
    if (!overlay.empty()) ui.DrawOverlay(overlay, w, h, metrics);
    stats.uiQuads = ui.quads();
    stats.drawCalls += ui.drawCalls();

    glDisable(GL_BLEND);
    target.Present();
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
    width = impl_->target.width();
    height = impl_->target.height();
    impl_->target.Read(rgba);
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
    const int samples = impl_->target.samples();
    std::string sampling = samples > 1 ? std::to_string(samples) + "x multisampling" : "no multisampling";
    return text(GL_RENDERER) + ", " + text(GL_VERSION) + ", " + sampling;
}

}  // namespace platform
