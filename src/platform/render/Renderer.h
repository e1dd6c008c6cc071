// Draws a world into the current OpenGL ES 3.0 context: the lit shapes and models seen by the camera brain's
// live pose, shadows, the sky, particles and blade trails, then the UI canvas on top. Callers see no GL types;
// the implementation sits in render/gl.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class AssetDatabase;
class World;

struct RendererOptions {
    std::vector<std::filesystem::path> fontFiles;  // tried in order; the first that loads is the UI font
    // Samples per pixel: 0 or 1 for none, clamped to what the context offers. kAutoSamples picks 4 on a GPU
    // and none on a software rasteriser, where multisampling costs more than a frame's budget.
    static constexpr int kAutoSamples = -1;
    int msaaSamples = kAutoSamples;
    std::string canvasRoot = "Canvas";      // the root object drawn as the UI canvas
    Vector2 canvasReference = {1280, 720};  // the canvas's authored size in canvas units
    // A root object drawn on its own in an inset of the canvas while it is active (a shop's 3D preview): its
    // shapes and models leave the main view and are seen by a fixed camera in front of the object, in the
    // rectangle of the canvas object `insetFrame` (a path below the canvas root) while that object is on the screen.
    std::string insetRoot;
    std::string insetFrame;
    Color insetBackdrop = {0.25f, 0.30f, 0.40f, 1};
    // Profiling: wait for each pass to finish and record its time in RenderStats::passMs. It stalls the
    // pipeline, so frames are slower; with one rasteriser thread (LP_NUM_THREADS=1 on llvmpipe) the times are
    // each pass's whole work.
    bool timePasses = false;
};

// The passes of a frame, in the order they run.
enum class RenderPass { Gather, Shadow, Skinned, World, Sky, Effects, Ui, Inset, Present, Count };
const char* RenderPassName(RenderPass pass);  // "shadow", "world", ...

// What the last frame drew, for benchmarks and tests.
struct RenderStats {
    int shapes = 0;       // shape instances in the main view
    int insetShapes = 0;  // shape instances in the inset
    int meshes = 0;       // models in the main view
    int particles = 0;
    int uiQuads = 0;
    int drawCalls = 0;
    double passMs[static_cast<int>(RenderPass::Count)] = {};  // with RendererOptions::timePasses
};

class Renderer {
public:
    Renderer();
    ~Renderer();  // releases its GL objects; the context must still be current
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and builds meshes and the font atlas in the current context. False with a reason
    // when the context lacks what is needed or no font file loads.
    bool Init(const RendererOptions& options, std::string& error);

    // Draws the world's state into the current framebuffer of the given size (pixels). `assets` resolves
    // sprites named in rich text; it may be null. `overlay`, when not empty, is shown dimmed over everything.
    void Draw(World& world, AssetDatabase* assets, int width, int height, const std::string& overlay = {});

    // The last frame drawn, RGBA8 rows from the top; false before the first Draw. Read it before the window
    // shows the frame (swaps its buffers): without multisampling the frame is drawn in the window itself.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // The 3D scene's resolution as a share of the framebuffer's along each side (0.25 to 1; 1 by default).
    // Under 1 the scene is drawn smaller without multisampling and stretched; the UI keeps the full resolution.
    void SetSceneScale(float scale);
    float sceneScale() const;

    const RenderStats& stats() const;
    std::string Description() const;  // the GL renderer and version in use, for logs and benchmarks

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes RGBA8 pixels (rows from the top) as a PNG file; false with a reason on failure.
bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error);

}  // namespace platform
