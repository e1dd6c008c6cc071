// The scene target, its resolve and present, and the shadow map.
#include "platform/render/gl/Targets.h"

#include <algorithm>
#include <map>

namespace platform::gl {
namespace {

// Whether the bound framebuffer is complete, asked once for each kind of attachment set. The query answers
// only when the GPU has finished everything queued before it: in a browser that is a round trip to the GPU
// process, a whole frame's rendering on a software rasteriser (hundreds of milliseconds on the page's main
// thread, where every frame after the first has work queued). Completeness follows from the attachments'
// formats and samples, the same for every size these targets take, so one answer holds for the kind;
// ProbeTargets asks for the usual kinds at start, when nothing is queued yet.
enum Kind { kShadowKind = -2, kResolveKind = -1 };  // and the sample count for a colour and depth target
bool Complete(int kind) {
    static std::map<int, bool> known;  // a driver's answer for a kind is the same in every context
    if (auto it = known.find(kind); it != known.end()) return it->second;
    return known[kind] = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

void ProbeTargets(const std::vector<int>& samples) {
    for (int n : samples) {
        ResolvedTarget probe;
        probe.Create(4, 4, n);
        probe.Release();
    }
    ShadowMap shadow;
    shadow.Ensure(16);
    shadow.Release();
}

bool ResolvedTarget::Create(int w, int h, int samples) {
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool sceneOk = Complete(samples);
    glGenFramebuffers(1, &resolveFbo);
    glGenRenderbuffers(1, &resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
    const bool resolveOk = Complete(kResolveKind);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return sceneOk && resolveOk;
}

// Each name is zeroed once deleted, so releasing twice, or before Create, does nothing.
void ResolvedTarget::Release() {
    for (GLuint* f : {&fbo, &resolveFbo})
        if (*f) glDeleteFramebuffers(1, f), *f = 0;
    for (GLuint* r : {&color, &depth, &resolveColor})
        if (*r) glDeleteRenderbuffers(1, r), *r = 0;
}

// Leaves its two framebuffers bound for reading and drawing; callers bind what they need next.
void ResolvedTarget::Resolve(int w, int h) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void SceneTarget::Release() {
    target_.Release();
    small_.Release();
    width_ = height_ = 0;
    sceneWidth_ = sceneHeight_ = 0;
}

bool SceneTarget::Ensure(int w, int h) {
    const int sw = scaled() ? std::max(1, static_cast<int>(static_cast<float>(w) * scale_ + 0.5f)) : w;
    const int sh = scaled() ? std::max(1, static_cast<int>(static_cast<float>(h) * scale_ + 0.5f)) : h;
    if (w == width_ && h == height_ && scaled() == wasScaled_ &&
        (!scaled() || (sw == sceneWidth_ && sh == sceneHeight_)))
        return true;
    Release();
    width_ = w;
    height_ = h;
    wasScaled_ = scaled();
    // What the window's framebuffer takes stays: the resolve depends on its format and samples, not its size.
    if (scaled()) {
        sceneWidth_ = sw;
        sceneHeight_ = sh;
        // One sample: glRenderbufferStorageMultisample with 0 samples is a plain renderbuffer.
        return small_.Create(sw, sh, 0);
    }
    return !multisampled() || target_.Create(w, h, samples_);
}

void SceneTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, scaled() ? small_.fbo : multisampled() ? target_.fbo : 0);
}

void SceneTarget::BindCanvas() const { glBindFramebuffer(GL_FRAMEBUFFER, multisampled() ? target_.fbo : 0); }

void SceneTarget::BeginCanvas() {
    if (!scaled()) return;  // the canvas goes where the scene went
    glBindFramebuffer(GL_READ_FRAMEBUFFER, small_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
}

// Resolves at most once a frame: Present clears the flag, and a later Read reuses a resolve
// Present already made.
void SceneTarget::Resolve() {
    if (resolved_) return;
    target_.Resolve(width_, height_);
    resolved_ = true;
}

void SceneTarget::Present() {
    resolved_ = false;
    if (!multisampled()) return;  // drawn in place (a scaled scene was stretched into the window before the canvas)
    // One blit resolves straight into the window when its framebuffer takes it (the formats must match to
    // resolve samples); otherwise through the resolve target.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (directResolve_) {
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (!resolveChecked_) {
            resolveChecked_ = true;
            directResolve_ = glGetError() == GL_NO_ERROR;
        }
    }
    if (!directResolve_) {
        Resolve();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneTarget::ProbeDirectResolve() {
    if (samples_ <= 1 || resolveChecked_) return;
    // The question waits for the GPU to finish what is queued: at start that is next to nothing, while at the
    // first frame it would be the whole frame (in a browser, on the page's main thread).
    ResolvedTarget probe;
    probe.Create(4, 4, samples_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, probe.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, 4, 4, 0, 0, 4, 4, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    directResolve_ = glGetError() == GL_NO_ERROR;
    resolveChecked_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    probe.Release();
}

// Resizes the buffer to four bytes a pixel: 640 by 480 gives 1,228,800 bytes.
void SceneTarget::Read(std::vector<uint8_t>& rgba) {
    rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    if (multisampled()) {
        Resolve();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.resolveFbo);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    // Rows are packed without padding, matching the size reserved above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

bool ShadowMap::Ensure(int size) {
    if (size == size_ && fbo_) return true;
    Release();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // 16 bits resolve a light frustum a few metres deep finely enough, in half the memory of 24 (stored as 32).
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT16, size, size);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = Complete(kShadowKind);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    size_ = size;
    return ok;
}

void ShadowMap::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    fbo_ = texture_ = 0;
    size_ = 0;
}

// Replaces the viewport too, so whoever draws next must set its own.
void ShadowMap::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
}

}  // namespace platform::gl
