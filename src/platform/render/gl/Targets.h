// Where the renderer draws: the window itself, or a multisampled target resolved into the window, and the
// shadow map.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/gl/GlCommon.h"

namespace platform::gl {

// A multisampled colour and depth target, and a plain colour target it resolves into.
struct ResolvedTarget {
    GLuint fbo = 0, color = 0, depth = 0, resolveFbo = 0, resolveColor = 0;
    bool Create(int width, int height, int samples);  // false when a framebuffer is incomplete
    void Release();
    void Resolve(int width, int height) const;  // the samples into the resolve target
};

// The picture's target. Without multisampling the frame is drawn straight into the window's framebuffer: an
// off-screen target would cost a full-screen copy for nothing. With it, a multisampled target that Present
// resolves into the window (and ReadPixels into a resolve target). With a scene scale under 1 the 3D scene
// is drawn smaller, without multisampling, into a target of its own that BeginCanvas stretches over the
// window; the canvas is then drawn in the window at its full resolution.
class SceneTarget {
public:
    void SetSamples(int samples) { samples_ = samples; }  // 0 or 1: none
    int samples() const { return scaled() ? 0 : samples_; }
    void SetScale(float scale) { scale_ = scale; }  // the scene's share of the window along each side, to 1
    bool Ensure(int width, int height);             // (re)creates the targets for this size; false when incomplete
    void Release();
    void Bind() const;        // the framebuffer the scene is drawn into, at sceneWidth x sceneHeight
    void BeginCanvas();       // binds the framebuffer the canvas is drawn into (the scaled scene stretched first)
    void BindCanvas() const;  // binds it again (after a pass that drew elsewhere)
    void Present();           // puts the frame into the window's framebuffer
    // Whether the window's framebuffer takes the multisampled frame's resolve itself, found out with a small
    // target (at start, before frames are queued); otherwise the first Present finds out.
    void ProbeDirectResolve();
    int sceneWidth() const { return scaled() ? sceneWidth_ : width_; }
    int sceneHeight() const { return scaled() ? sceneHeight_ : height_; }
    // The frame as RGBA8 rows from the bottom; call it after Present and before the window shows the frame.
    void Read(std::vector<uint8_t>& rgba);
    int width() const { return width_; }
    int height() const { return height_; }

private:
    bool multisampled() const { return samples_ > 1 && !scaled(); }
    bool scaled() const { return scale_ < 0.999f; }
    int samples_ = 0;
    float scale_ = 1;
    int width_ = 0, height_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    bool wasScaled_ = false;
    ResolvedTarget target_;
    ResolvedTarget small_;       // the scaled scene (its samples: none; its resolve target unused)
    bool directResolve_ = true;  // the window's framebuffer takes the resolve blit itself
    bool resolveChecked_ = false;
    bool resolved_ = false;  // the resolve target holds the current frame
    void Resolve();
};

// A depth texture the sun's camera draws the casters into, compared in the lit shaders. Its size follows what
// the view needs (ShadowPass), reallocated only when that changes.
class ShadowMap {
public:
    bool Ensure(int size);  // false when the framebuffer is incomplete
    void Release();
    void Bind() const;  // as the framebuffer, with its viewport
    GLuint texture() const { return texture_; }
    int size() const { return size_; }

private:
    GLuint texture_ = 0, fbo_ = 0;
    int size_ = 0;
};

// Asks once, before any frame is queued, whether targets of these sample counts (and the resolve target and
// the shadow map) can be made complete; the targets made later take that answer instead of asking again.
void ProbeTargets(const std::vector<int>& samples);

}  // namespace platform::gl
