// The GLES 3.0 renderer: a frame gathers what the world shows, then runs its passes in order (shadow, skinned,
// world, sky, effects, UI, the inset's own shadow and world with the overlay) and presents the picture.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/camera/VirtualCamera.h"
#include "platform/content/Assets.h"
#include "platform/core/World.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/Buffers.h"
#include "platform/render/gl/DrawList.h"
#include "platform/render/gl/EffectsPass.h"
#include "platform/render/gl/Models.h"
#include "platform/render/gl/Pictures.h"
#include "platform/render/gl/ShadowPass.h"
#include "platform/render/gl/ShapeGeometry.h"
#include "platform/render/gl/SkinnedPass.h"
#include "platform/render/gl/SkyPass.h"
#include "platform/render/gl/Targets.h"
#include "platform/render/gl/UiPass.h"
#include "platform/render/gl/View.h"
#include "platform/render/gl/WorldPass.h"

namespace platform {

using gl::Mat4;

namespace {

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
    int64_t frames = 0;
    float sceneScale = 1;

    // The shared core: targets, the per-view uniform block, the shapes' geometry, the models and their skins.
    gl::SceneTarget target;
    gl::FrameUniforms frameUniforms;
    gl::ShapeGeometry shapes;
    gl::ModelLibrary models;
    gl::SkinBindings skins;
    gl::PictureAtlas pictures;
    // The passes, in the order a frame runs them.
    gl::ShadowPass shadow;
    gl::WorldPass worldPass;
    gl::SkinnedPass skinned;
    gl::SkyPass sky;
    gl::EffectsPass effects;
    gl::UiPass ui;

    gl::FrameItems items;  // reused every frame

    // The start in parts, each compiling a few programs (in a browser each waits for the GPU process); the
    // renderer is ready once all have run.
    std::vector<std::function<bool(std::string&)>> InitParts();
    void Release();
    void Draw(World& world, AssetDatabase* assets, int w, int h, const std::string& overlay);
    gl::View MainView(World& world, int w, int h, Vector3& focus) const;
    // The inset's fixed camera in front of its object, looking at its middle; its viewport in pixels, the
    // rectangle of its frame on the canvas.
    gl::View InsetView(const CanvasElement& frame, int& x, int& y, int& w, int& h) const;
    const CanvasElement* InsetFrame() const;  // the inset's frame on the screen this frame, or null
    // One view's shadow map (slot 0 the main view, 1 the inset) over a disc of the ground; fills the view's
    // uniform block and uploads its shapes for the passes after it.
    void ViewShadow(const gl::ViewItems& view, gl::View& camera, int slot, Vector3 centre, float radius,
                    int viewportHeight);
    void InsetPass(const CanvasElement& frame);  // the inset's shadow and world inside its backdrop
    gl::InsetBackdrop Backdrop(const CanvasElement& frame) const;
    void Lap(RenderPass pass);  // with timePasses: waits for the pass and adds its time
    std::chrono::steady_clock::time_point lapStart;
};

std::vector<std::function<bool(std::string&)>> Renderer::Impl::InitParts() {
    return {
        [this](std::string& error) {
            const GLubyte* version = glGetString(GL_VERSION);
            if (!version || std::strstr(reinterpret_cast<const char*>(version), "OpenGL ES 3") == nullptr) {
                error = std::string("an OpenGL ES 3 context is needed, found ") +
                        (version ? reinterpret_cast<const char*>(version) : "none");
                return false;
            }
            return ui.Init(options.fontFiles, error);
        },
        [this](std::string& error) { return shadow.Init(error); },
        [this](std::string& error) { return worldPass.Init(error); },
        [this](std::string& error) { return skinned.Init(error) && sky.Init(error); },
        [this](std::string& error) {
            if (!effects.Init(error)) return false;
            frameUniforms.Init();
            shapes.Init();
            GLint maxSamples = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
            int wanted = options.msaaSamples;
            if (wanted == RendererOptions::kAutoSamples) wanted = SoftwareRasteriser() ? 0 : 4;
            target.SetSamples(wanted <= 1 ? 0 : std::min(wanted, static_cast<int>(maxSamples)));
            // The scene's samples, none (a scaled scene) and the icons' (Pictures.cpp).
            gl::ProbeTargets({target.samples(), 0, std::min(4, static_cast<int>(maxSamples))});
            if (GLenum e = glGetError(); e != GL_NO_ERROR) {
                error = "GL error " + std::to_string(e) + " while setting up the renderer";
                return false;
            }
            target.ProbeDirectResolve();
            ready = true;
            return true;
        },
    };
}

void Renderer::Impl::Release() {
    if (!ready) return;
    ui.Release();
    effects.Release();
    sky.Release();
    skinned.Release();
    worldPass.Release();
    shadow.Release();
    shapes.Release();
    pictures.Release();
    models.Release();
    frameUniforms.Release();
    target.Release();
    ready = false;
}

gl::View Renderer::Impl::MainView(World& world, int w, int h, Vector3& focus) const {
    // The live camera: the brain's blended pose, or a default view before any camera has spoken. A window
    // narrower than 16:9 widens the view as the live camera asks, so both fighters stay in sight.
    gl::View v;
    v.aspect = static_cast<float>(w) / static_cast<float>(h);
    v.eye = {0, 1.6f, -4};
    v.rotation = Quaternion::LookRotation(Vector3{0, 1, 0} - v.eye);
    v.fovDegrees = FitFieldOfView(50, v.aspect);
    focus = {0, 1, 0};
    if (const CameraBrain* brain = world.FindSystem<CameraBrain>(); brain && brain->Live()) {
        v.eye = brain->position();
        v.rotation = brain->rotation();
        v.fovDegrees = brain->FieldOfViewFor(v.aspect);
        const Transform* target = brain->Live()->LookAt();
        focus = target ? target->position() : v.eye + v.rotation * Vector3::Forward() * 4.0f;
    }
    v.viewProj = Mat4::Perspective(v.fovDegrees, v.aspect, 0.05f, 200.0f) * Mat4::View(v.eye, v.rotation);
    return v;
}

gl::View Renderer::Impl::InsetView(const CanvasElement& frame, int& x, int& y, int& w, int& h) const {
    const Vector3 at = Translation(items.insetWorld);
    const Vector3 forward = items.insetRoot->transform().localRotation() * Vector3::Forward();
    gl::View v;
    v.eye = at + forward * 4.6f + Vector3{0, 1.2f, 0};
    v.rotation = Quaternion::LookRotation((at + Vector3{0, 0.9f, 0}) - v.eye);
    v.fovDegrees = 30;
    const Vector2 p0 = frame.frame.Apply(frame.rectMin), p1 = frame.frame.Apply(frame.rectMax);
    x = static_cast<int>(std::floor(std::min(p0.x, p1.x)));
    y = static_cast<int>(std::floor(std::min(p0.y, p1.y)));
    w = std::max(1, static_cast<int>(std::ceil(std::max(p0.x, p1.x))) - x);
    h = std::max(1, static_cast<int>(std::ceil(std::max(p0.y, p1.y))) - y);
    v.aspect = static_cast<float>(w) / static_cast<float>(h);
    v.viewProj = Mat4::Perspective(v.fovDegrees, v.aspect, 0.05f, 50.0f) * Mat4::View(v.eye, v.rotation);
    return v;
}

const CanvasElement* Renderer::Impl::InsetFrame() const {
    if (!items.insetRoot || !items.canvas || options.insetFrame.empty()) return nullptr;
    const Transform* frame = items.canvas->transform().Find(options.insetFrame);
    return frame ? FindElement(ui.elements(), &frame->gameObject()) : nullptr;
}

void Renderer::Impl::Lap(RenderPass pass) {
    if (!options.timePasses) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    stats.passMs[static_cast<int>(pass)] += std::chrono::duration<double, std::milli>(now - lapStart).count();
    lapStart = now;
}

void Renderer::Impl::ViewShadow(const gl::ViewItems& view, gl::View& camera, int slot, Vector3 centre, float radius,
                                int viewportHeight) {
    shapes.Upload(view);
    const int size = gl::ShadowPass::SizeFor(camera, viewportHeight, radius, (centre - camera.eye).Length());
    shadow.Fit(camera, slot, centre, radius, size);
    frameUniforms.Set(camera.Block());
    stats.drawCalls += shadow.Draw(slot, view, shapes);
}

void Renderer::Impl::InsetPass(const CanvasElement& frame) {
    int x = 0, y = 0, w = 1, h = 1;
    gl::View camera = InsetView(frame, x, y, w, h);
    ViewShadow(items.inset, camera, 1, Translation(items.insetWorld), 2.0f, h);
    target.BindCanvas();
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClear(GL_DEPTH_BUFFER_BIT);
    stats.drawCalls += skinned.Draw(items.inset, shadow.map(1));
    stats.drawCalls += worldPass.Draw(items.inset, shapes, shadow.map(1));
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, target.width(), target.height());
}

gl::InsetBackdrop Renderer::Impl::Backdrop(const CanvasElement& frame) const {
    gl::InsetBackdrop b;
    int x, y, w, h;
    const gl::View camera = InsetView(frame, x, y, w, h);
    b.frame = frame.frame;
    b.min = frame.rectMin;
    b.max = frame.rectMax;
    b.color = options.insetBackdrop;
    b.alpha = frame.alpha;
    const Vector3 ndc = camera.viewProj.TransformPoint(Translation(items.insetWorld));
    b.feet = {b.min.x + (ndc.x * 0.5f + 0.5f) * (b.max.x - b.min.x),
              b.min.y + (ndc.y * 0.5f + 0.5f) * (b.max.y - b.min.y)};
    return b;
}

void Renderer::Impl::Draw(World& world, AssetDatabase* assets, int w, int h, const std::string& overlay) {
    if (!ready || w <= 0 || h <= 0) return;
    stats = {};
    ui.ResetCounts();
    target.SetScale(sceneScale);
    if (!target.Ensure(w, h)) return;
    // The pictures of the UI are drawn once the first frame is out, so they do not hold up the first picture:
    // the first screen is the menu, which shows none. Pictures drawn from models wait for every model still on
    // its way (a browser's page fetches them after the first screen); until then their sprites are flat.
    if (assets && drewFrame && !pictures.built() && !assets->late().AnyPending(".glb")) {
        gl::IconTools tools{models, shapes, frameUniforms, worldPass, skinned, shadow.map(0)};
        pictures.Build(*assets, tools);
        ui.SetPictures(&pictures);
    }
    if (options.timePasses) glFinish(), lapStart = std::chrono::steady_clock::now();

    const std::filesystem::path* contentDir = assets ? &assets->contentDir() : nullptr;
    LateContent* late = assets ? &assets->late() : nullptr;
    gl::Gather(world, {options.canvasRoot, options.insetRoot}, {contentDir, &models, &skins, late}, items);
    if (++frames % 600 == 0) skins.Sweep();
    stats.shapes = items.main.shapeCount();
    stats.meshes = items.main.meshCount();
    stats.insetShapes = items.insetRoot ? items.inset.shapeCount() : 0;
    stats.particles = static_cast<int>(items.particles.size() / gl::kParticleFloats);
    Vector3 focus;
    gl::View main = MainView(world, w, h, focus);
    main.look = gl::Look::Of(items.sky);
    const CanvasMetrics metrics = CanvasMetrics::Fit(w, h, options.canvasReference);
    Lap(RenderPass::Gather);

    ViewShadow(items.main, main, 0, Vector3{focus.x, 0, focus.z}, 6.5f, target.sceneHeight());
    Lap(RenderPass::Shadow);

    target.Bind();
    glViewport(0, 0, target.sceneWidth(), target.sceneHeight());
    glDisable(GL_SCISSOR_TEST);
    glClearColor(main.look.horizon.x, main.look.horizon.y, main.look.horizon.z, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Skinned fighters first: they stand in front of most of what the world pass draws.
    stats.drawCalls += skinned.Draw(items.main, shadow.map(0));
    Lap(RenderPass::Skinned);
    stats.drawCalls += worldPass.Draw(items.main, shapes, shadow.map(0));
    Lap(RenderPass::World);

    stats.drawCalls += sky.Draw(main);
    Lap(RenderPass::Sky);

    stats.drawCalls += effects.Draw(items, main);
    Lap(RenderPass::Effects);

    // The canvas at the window's full resolution, whatever the scene's, laid out first: the inset shows in the
    // rectangle of its frame object, with its backdrop on top of the canvas; then the inset's own world inside that
    // backdrop. No frame on the screen: no inset.
    target.BeginCanvas();
    ui.Layout(items.canvas, metrics);
    const CanvasElement* insetFrame = InsetFrame();
    const gl::InsetBackdrop backdrop = insetFrame ? Backdrop(*insetFrame) : gl::InsetBackdrop{};
    ui.DrawCanvas(items.canvas, assets, w, h, metrics, insetFrame ? &backdrop : nullptr);
    Lap(RenderPass::Ui);

    if (insetFrame) InsetPass(*insetFrame);
    if (!overlay.empty()) ui.DrawOverlay(overlay, w, h, metrics);
    stats.uiQuads = ui.quads();
    stats.drawCalls += ui.drawCalls();
    Lap(RenderPass::Inset);

    glDisable(GL_BLEND);
    target.Present();
    Lap(RenderPass::Present);
    drewFrame = true;
}

const char* RenderPassName(RenderPass pass) {
    switch (pass) {
        case RenderPass::Gather:
            return "gather";
        case RenderPass::Shadow:
            return "shadow";
        case RenderPass::Skinned:
            return "skinned";
        case RenderPass::World:
            return "world";
        case RenderPass::Sky:
            return "sky";
        case RenderPass::Effects:
            return "effects";
        case RenderPass::Ui:
            return "ui";
        case RenderPass::Inset:
            return "inset and overlay";
        case RenderPass::Present:
            return "present";
        case RenderPass::Count:
            break;
    }
    return "?";
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() { impl_->Release(); }

bool Renderer::Init(const RendererOptions& options, std::string& error) {
    impl_->options = options;
    KeepDecodedModels();  // a model the content's check decodes is not decoded again to be drawn
    for (auto& part : impl_->InitParts())
        if (!part(error)) return false;
    return true;
}

void Renderer::Init(const RendererOptions& options, Steps& steps,
                    std::function<void(const std::string& error)> failed) {
    impl_->options = options;
    KeepDecodedModels();
    for (auto& part : impl_->InitParts())
        steps.Then([part = std::move(part), failed] {
            std::string error;
            if (!part(error)) failed(error);
        });
}

void Renderer::Prepare(World& world, AssetDatabase* assets) {
    if (!impl_->ready) return;
    const std::filesystem::path* contentDir = assets ? &assets->contentDir() : nullptr;
    LateContent* late = assets ? &assets->late() : nullptr;
    gl::Gather(world, {impl_->options.canvasRoot, impl_->options.insetRoot},
               {contentDir, &impl_->models, &impl_->skins, late}, impl_->items);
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

void Renderer::SetSceneScale(float scale) { impl_->sceneScale = std::clamp(scale, 0.25f, 1.0f); }
float Renderer::sceneScale() const { return impl_->sceneScale; }

std::string Renderer::Description() const {
    const auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("unknown");
    };
    const int samples = impl_->target.samples();  // none while the scene is scaled down
    std::string sampling = samples > 1 ? std::to_string(samples) + "x multisampling" : "no multisampling";
    return text(GL_RENDERER) + ", " + text(GL_VERSION) + ", " + sampling;
}

}  // namespace platform
