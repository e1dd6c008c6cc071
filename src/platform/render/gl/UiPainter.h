// Turns laid-out canvas objects into UI quads: images with their procedural sprites, rich-text labels with
// inline sprites, and particle effects that live on the canvas.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/CanvasLayout.h"
#include "platform/render/RichText.h"
#include "platform/render/gl/Font.h"
#include "platform/render/gl/Pictures.h"
#include "platform/render/gl/UiBatch.h"

namespace platform {
class AssetDatabase;
class ParticleSystem;
struct Sprite;
}  // namespace platform

namespace platform::gl {

enum class TextAlign { Left, Center, Right };

class UiPainter {
public:
    UiPainter(UiBatch& batch, const Font& font) : batch_(batch), font_(font) {}

    void SetAssets(AssetDatabase* assets);  // resolves sprite names in rich text; null draws none
    void SetPictures(const PictureAtlas* pictures) { pictures_ = pictures; }  // model and image sprites; may be null

    // The element's image or label, and its particles when the object carries an effect.
    void DrawElement(const CanvasElement& element, const CanvasMetrics& metrics, Vector3 canvasOrigin);

    // A sprite filling [min, max] of the frame, tinted; nullptr draws a plain rectangle. `fill` cuts it
    // horizontally at that fraction. `shadow` lays a soft drop shadow under it. A sprite with a picture (a
    // model or an image) shows it at its own aspect, centred, once the picture atlas holds it.
    void DrawSprite(const Affine2& frame, Vector2 min, Vector2 max, const Sprite* sprite, Color tint, float fill = 1,
                    bool shadow = false);

    // Rich text inside [min, max], centred vertically, wrapped at blanks when a line is wider than the box; with
    // oneLine, never wrapped but drawn smaller until it fits the box's width.
    void DrawText(const Affine2& frame, Vector2 min, Vector2 max, std::string_view text, float size, TextAlign align,
                  Color color, bool oneLine = false);

private:
    struct Atom {
        enum class Kind { Glyph, Sprite, Break } kind = Kind::Glyph;
        const GlyphInfo* glyph = nullptr;
        const Sprite* sprite = nullptr;
        float size = 0;
        float kern = 0;     // to the previous glyph
        float advance = 0;  // includes the kerning
        Color color;
        bool bold = false;
        bool blank = false;
    };
    struct Line {
        size_t begin = 0, end = 0;
        float width = 0;
        float size = 0;  // the largest size on the line
    };
    const Sprite* SpriteNamed(const std::string& name);
    void DrawGlyphs(const Affine2& frame, Vector2 min, Vector2 max, const std::vector<TextRun>& runs, float size,
                    TextAlign align, Color color, bool shadow, bool oneLine = false);
    void DrawPadlock(const Affine2& frame, Vector2 centre, float size, Color color, float fillEdge);
    void DrawParticles(const ParticleSystem& effect, const CanvasMetrics& metrics, Vector3 canvasOrigin);

    UiBatch& batch_;
    const Font& font_;
    AssetDatabase* assets_ = nullptr;
    const PictureAtlas* pictures_ = nullptr;
    std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites_;  // by name; null for unknown names
    std::vector<Atom> atoms_;                                           // reused between labels
    std::vector<Line> lines_;
    std::vector<float> baselines_;
    float fillEdge_ = 1e30f;  // the fill cut of the sprite whose glyph is being drawn
};

}  // namespace platform::gl
