// The picture atlas: model icons rendered through the world and skinned passes into a multisampled cell and
// copied into the atlas, PNG images fitted into their cells, then mipmaps for the small sizes.
#include "platform/render/gl/Pictures.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/content/Template.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Picture.h"
#include "platform/render/gl/DrawList.h"
#include "platform/render/gl/Models.h"
#include "platform/render/gl/ShapeGeometry.h"
#include "platform/render/gl/SkinnedPass.h"
#include "platform/render/gl/Targets.h"
#include "platform/render/gl/View.h"
#include "platform/render/gl/WorldPass.h"
#include "platform/ui/Sprite.h"

namespace platform::gl {
namespace {

constexpr int kColumns = 8;

struct Box {
    Vector3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
    void Add(Vector3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void AddCorners(const Mat4& m, Vector3 lo, Vector3 hi) {
        for (int i = 0; i < 8; ++i)
            Add(m.TransformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
    }
    bool empty() const { return min.x > max.x; }
    Vector3 centre() const { return (min + max) * 0.5f; }
};

// What the icon shows, in the model's rest pose: its meshes and shapes.
Box BoundsOf(const ViewItems& view) {
    Box box;
    for (const MeshDraw& d : view.rigid) box.AddCorners(d.world, d.model->boundsMin, d.model->boundsMax);
    // A skinned model rests in its bind pose, where its bounds were taken.
    for (const MeshDraw& d : view.skinned) box.AddCorners(d.world, d.model->boundsMin, d.model->boundsMax);
    for (const ShapeInstances& kind : view.shapes)
        for (const std::vector<float>* list : {&kind.casters, &kind.others})
            for (size_t i = 0; i + kInstanceFloats <= list->size(); i += kInstanceFloats) {
                // The unit shape scaled by its size (a capsule's halves moved apart), through its matrix.
                const float* m = list->data() + i;
                Mat4 model;
                std::copy_n(m, 16, model.m);
                const Vector3 half{0.5f * m[16], 0.5f * m[17] + m[19], 0.5f * m[18]};
                box.AddCorners(model, half * -1.0f, half);
            }
    return box;
}

// The icon's camera. A figure with a head is a portrait of its head and shoulders, turned a little; anything
// else is seen whole, a long thing (a blade) laid along the cell's diagonal.
View IconView(const GameObject& root, const Box& box) {
    constexpr float kFov = 30;
    const float tanHalf = std::tan(kFov * kDeg2Rad * 0.5f);
    View v;
    v.fovDegrees = kFov;
    v.aspect = 1;
    v.look.fogStart = v.look.fogEnd = 1e6f;
    v.shadows = false;
    Vector3 target;
    float distance;
    Vector3 up = Vector3::Up();
    Vector3 toCamera;
    if (const Transform* head = root.transform().FindDescendant("Head")) {
        const float headY = head->position().y;
        const float top = box.max.y + 0.02f, bottom = headY - 0.34f;
        target = {box.centre().x, (top + bottom) * 0.5f, head->position().z};
        distance = (top - bottom) * 0.5f / tanHalf;
        toCamera = Quaternion::Euler(-6, 22, 0) * Vector3::Forward();
    } else {
        const Vector3 size = box.max - box.min;
        target = box.centre();
        const float radius = 0.5f * size.Length();
        distance = radius * 1.04f / std::sin(kFov * kDeg2Rad * 0.5f);
        toCamera = Quaternion::Euler(-10, 18, 0) * Vector3::Forward();
        if (size.y > 2 * std::max(size.x, size.z)) {
            // Tall and thin: roll the view so it lies corner to corner, where the cell is longest.
            up = Vector3{-1, 1, 0}.Normalized();
            distance = (0.5f * size.y * 1.02f) / (tanHalf * 1.35f);
        }
    }
    v.eye = target + toCamera * distance;
    v.rotation = Quaternion::LookRotation(target - v.eye, up);
    v.viewProj = Mat4::Perspective(kFov, 1, 0.02f, distance * 4 + 5) * Mat4::View(v.eye, v.rotation);
    // A key light from above the camera's left, so the face and the blade's flat catch it.
    v.look.lightDir = (v.rotation * Vector3{0.45f, -0.55f, 0.7f}).Normalized();
    return v;
}

// Fits an RGBA image into at most size x size pixels (box filtered when it shrinks), premultiplied and with
// its rows from the bottom, as GL takes them.
std::vector<uint8_t> FitImage(const uint8_t* rgba, int w, int h, int size, int& outW, int& outH) {
    const float scale = std::min(1.0f, static_cast<float>(size) / static_cast<float>(std::max(w, h)));
    outW = std::max(1, static_cast<int>(std::lround(w * scale)));
    outH = std::max(1, static_cast<int>(std::lround(h * scale)));
    std::vector<uint8_t> out(static_cast<size_t>(outW) * static_cast<size_t>(outH) * 4);
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x) {
            const int x0 = x * w / outW, x1 = std::max(x0 + 1, (x + 1) * w / outW);
            const int y0 = y * h / outH, y1 = std::max(y0 + 1, (y + 1) * h / outH);
            float sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p =
                        rgba + (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4;
                    const float a = p[3] / 255.0f;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
                    sum[3] += p[3];
                }
            const float n = static_cast<float>((x1 - x0) * (y1 - y0));
            uint8_t* o = out.data() +
                         (static_cast<size_t>(outH - 1 - y) * static_cast<size_t>(outW) + static_cast<size_t>(x)) * 4;
            for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>(std::lround(sum[c] / n));
        }
    return out;
}

}  // namespace

const PictureEntry* PictureAtlas::Find(const std::string& sprite) const {
    auto it = entries_.find(sprite);
    return it == entries_.end() ? nullptr : &it->second;
}

void PictureAtlas::Release() {
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    entries_.clear();
    built_ = false;
}

void PictureAtlas::Build(AssetDatabase& assets, IconTools& tools) {
    built_ = true;
    std::vector<std::shared_ptr<Sprite>> wanted;
    try {
        for (const std::string& name : SpriteNames(assets)) {
            std::shared_ptr<Sprite> sprite = assets.Load<Sprite>(name);
            if (!sprite->model.empty() || !sprite->image.empty()) wanted.push_back(std::move(sprite));
        }
    } catch (const ContentError& e) {
        Log::Error(std::string("renderer: no pictures for the sprites: ") + e.what());
        return;
    }
    if (wanted.empty()) return;

    const int columns = std::min(kColumns, static_cast<int>(wanted.size()));
    const int rows = (static_cast<int>(wanted.size()) + columns - 1) / columns;
    width_ = columns * kCell;
    height_ = rows * kCell;
    int levels = 1;
    while ((kCell >> levels) >= 4) ++levels;  // down to cells of a few pixels: smaller is never drawn
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width_, height_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    {
        GLuint clearFbo = 0;
        glGenFramebuffers(1, &clearFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, clearFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        glViewport(0, 0, width_, height_);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &clearFbo);
    }

    // One icon at a time: multisampled for smooth edges, resolved into a plain cell to copy from.
    ResolvedTarget target;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const bool canDraw = target.Create(kCell, kCell, std::min(4, static_cast<int>(maxSamples)));
    if (!canDraw) Log::Error("renderer: the icon target is incomplete; model icons stay flat");
    FrameItems items;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const Sprite& sprite = *wanted[i];
        const int x0 = static_cast<int>(i % static_cast<size_t>(columns)) * kCell;
        const int y0 = (rows - 1 - static_cast<int>(i / static_cast<size_t>(columns))) * kCell;
        auto cellEntry = [&](int x, int y, int w, int h) {
            PictureEntry e;
            e.uvMin = {static_cast<float>(x) / width_, static_cast<float>(y) / height_};
            e.uvMax = {static_cast<float>(x + w) / width_, static_cast<float>(y + h) / height_};
            e.aspect = static_cast<float>(w) / static_cast<float>(h);
            entries_[sprite.name] = e;
        };
        if (!sprite.image.empty()) {
            Picture picture;
            std::string error;
            if (!LoadPicture(assets.contentDir() / sprite.image, picture, error)) {
                Log::Error("renderer: the picture of sprite " + sprite.name + " does not load: " + error);
                continue;
            }
            int fw = 0, fh = 0;
            const std::vector<uint8_t> fitted =
                FitImage(picture.rgba.data(), picture.width, picture.height, kCell, fw, fh);
            const int x = x0 + (kCell - fw) / 2, y = y0 + (kCell - fh) / 2;
            glBindTexture(GL_TEXTURE_2D, texture_);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, fw, fh, GL_RGBA, GL_UNSIGNED_BYTE, fitted.data());
            cellEntry(x, y, fw, fh);
            continue;
        }
        if (!canDraw) continue;
        // The model's template built in a world of its own without running any of its components, so it
        // stands in its rest pose and touches nothing of the game's.
        bool drawn = false;
        try {
            std::shared_ptr<Template> source = assets.Load<Template>(sprite.model);
            World scratch;
            scratch.BeginBuild();
            GameObject* root = nullptr;
            try {
                root = &Instantiate(*source);
            } catch (...) {
                scratch.DiscardBuild();
                throw;
            }
            scratch.DiscardBuild();
            SkinBindings skins;
            Gather(scratch, {}, {&assets.contentDir(), &tools.models, &skins}, items);
            const Box box = BoundsOf(items.main);
            if (!box.empty()) {
                View view = IconView(*root, box);
                tools.shapes.Upload(items.main);
                tools.frameUniforms.Set(view.Block());
                glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
                glViewport(0, 0, kCell, kCell);
                glClearColor(0, 0, 0, 0);
                glDepthMask(GL_TRUE);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                tools.skinned.Draw(items.main, tools.shadow);
                tools.world.Draw(items.main, tools.shapes, tools.shadow);
                drawn = true;
            }
        } catch (const std::exception& e) {
            Log::Error("renderer: the icon of sprite " + sprite.name + " cannot be drawn: " + e.what());
            continue;
        }
        if (!drawn) {
            Log::Error("renderer: the model " + sprite.model + " of sprite " + sprite.name + " has nothing to draw");
            continue;
        }
        target.Resolve(kCell, kCell);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.resolveFbo);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, 0, 0, kCell, kCell);
        cellEntry(x0, y0, kCell, kCell);
    }
    target.Release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glGenerateMipmap(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
}

}  // namespace platform::gl
