// The UI's pictures in one texture: sprites that show a model (fighter portraits, shop and reward icons), drawn
// from the model once when the renderer starts, and sprites that show a PNG. The UI batch samples it; a sprite
// without an entry is drawn as its flat shape.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/render/gl/GlCommon.h"

namespace platform {
class AssetDatabase;
}

namespace platform::gl {

class ModelLibrary;
class ShapeGeometry;
class FrameUniforms;
class WorldPass;
class SkinnedPass;
class ShadowMap;

struct PictureEntry {
    Vector2 uvMin{}, uvMax{};  // texture coordinates, v up
    float aspect = 1;          // width over height of the picture
};

// What drawing model icons needs from the renderer.
struct IconTools {
    ModelLibrary& models;
    ShapeGeometry& shapes;
    FrameUniforms& frameUniforms;
    WorldPass& world;
    SkinnedPass& skinned;
    const ShadowMap& shadow;  // bound for the lit programs; icons cast no shadows
};

class PictureAtlas {
public:
    static constexpr int kCell = 160;  // pixels a picture gets at most, a side

    // Draws every model sprite of the sheet and loads every image sprite into the texture. A picture that
    // cannot be made (a template without anything to draw, an unreadable PNG) is reported once in the log
    // and its sprite stays flat. Leaves the framebuffer and viewport unbound.
    void Build(AssetDatabase& assets, IconTools& tools);
    void Release();
    bool built() const { return built_; }
    GLuint texture() const { return texture_; }
    const PictureEntry* Find(const std::string& sprite) const;
    int count() const { return static_cast<int>(entries_.size()); }

private:
    std::unordered_map<std::string, PictureEntry> entries_;
    GLuint texture_ = 0;
    int width_ = 0, height_ = 0;
    bool built_ = false;
};

}  // namespace platform::gl
