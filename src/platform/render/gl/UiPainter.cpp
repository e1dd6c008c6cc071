// Procedural sprites and rich-text layout. Sprite shapes: "rect" a rounded rectangle, "round" an ellipse,
// "icon" a tile with its glyph (a white icon is a pictogram: the glyph alone, tinted by the image; a lock
// sprite's tile shows a drawn padlock).
#include "platform/render/gl/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/content/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"

namespace platform::gl {
namespace {

constexpr float kLineGap = 1.22f;     // line height over font size
constexpr float kRegularEdge = 0.5f;  // distance-field threshold of the face as drawn
constexpr float kBoldEdge = 0.42f;    // lower threshold: a thicker outline for <b>
// Lower than both face thresholds, so the shadow is wider than even a bold glyph.
constexpr float kShadowEdge = 0.36f;

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool IsWhite(Color c) { return c.r > 0.95f && c.g > 0.95f && c.b > 0.95f; }

// A glyph colour that reads on top of `background`.
Color Contrast(Color background) {
    // A weighted brightness: yellow (1, 0.9, 0.2) gives about 0.85 and gets the dark colour, blue
    // (0.2, 0.4, 0.9) gives about 0.40 and gets white. The background's alpha is kept so that the
    // glyph fades with its tile.
    const float lum = 0.299f * background.r + 0.587f * background.g + 0.114f * background.b;
    return lum > 0.62f ? Color{0.12f, 0.14f, 0.2f, background.a} : Color{1, 1, 1, background.a};
}

TextAlign AlignOf(const std::string& a) {
    if (a == "left") return TextAlign::Left;
    if (a == "right") return TextAlign::Right;
    // An unrecognised or empty alignment is centred.
    return TextAlign::Center;
}

}  // namespace

void UiPainter::SetAssets(AssetDatabase* assets) {
    // Cached sprites, and cached failures, belong to the previous database. Passing the same
    // pointer again keeps the cache, so this can be called for every canvas drawn.
    if (assets != assets_) sprites_.clear();
    assets_ = assets;
}

// Looks in the cache first and loads on a miss. The returned pointer is owned by sprites_ and
// stays valid until SetAssets clears the map.
const Sprite* UiPainter::SpriteNamed(const std::string& name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second.get();
    std::shared_ptr<Sprite> sprite;
    if (assets_) {
        try {
            sprite = assets_->Load<Sprite>(name);
        } catch (const std::exception&) {
            sprite = nullptr;  // an unknown sprite in a label draws nothing, as the common engines do
        }
    }
    // Failures are stored as null too, so a missing name is tried once rather than on each draw. A
    // null stored while there was no database goes away when SetAssets receives one.
    sprites_[name] = sprite;
    return sprite.get();
}

void UiPainter::DrawElement(const CanvasElement& e, const CanvasMetrics& metrics, Vector3 canvasOrigin) {
    // Components draw in their stored order, so a later one on the same object lies over an
    // earlier one.
    for (const auto& c : e.object->components()) {
        if (c->IsDestroying() || !c->enabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            Color tint = image->color();
            // The image's alpha() replaces the alpha in its colour and is then scaled by the
            // element's.
            tint.a = image->alpha() * e.alpha;
            float fill = 1;
            if (image->filled()) {
                fill = image->fillAmount();
                // A slider's fill image shows the slider's value.
                if (const Transform* parent = e.object->transform().parent())
                    if (const auto* slider = parent->gameObject().GetComponent<Slider>())
                        fill = slider->normalizedValue();
            }
            const bool shadow = e.object->GetComponent<Button>() != nullptr;
            DrawSprite(e.frame, e.rectMin, e.rectMax, image->sprite(), tint, fill, shadow);
        } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
            Color color = text->color();
            color.a = text->alpha() * e.alpha;
            DrawText(e.frame, e.rectMin, e.rectMax, text->text(), text->fontSize(), AlignOf(text->alignment()), color,
                     text->oneLine());
        } else if (const auto* effect = dynamic_cast<const ParticleSystem*>(c.get())) {
            // Particles carry positions of their own, so they are placed by the canvas metrics and
            // not by the element's frame.
            DrawParticles(*effect, metrics, canvasOrigin);
        }
    }
}

void UiPainter::DrawSprite(const Affine2& frame, Vector2 min, Vector2 max, const Sprite* sprite, Color tint, float fill,
                           bool shadow) {
    // Nothing visible remains in these cases; the size check below also keeps zero out of the
    // later divisions by width or height.
    if (fill <= 0 || tint.a <= 0.002f) return;
    const float w = max.x - min.x, h = max.y - min.y;
    if (w <= 0 || h <= 0) return;
    const float m = std::min(w, h);
    // The cut is an x position in frame units: a rectangle from -100 to 100 with fill 0.25 is cut
    // at -50. A full sprite gets an edge far outside any rectangle.
    const float fillEdge = fill >= 1 ? 1e30f : min.x + w * fill;
    UiQuad q;
    q.min = min;
    q.max = max;
    q.fillEdge = fillEdge;
    if (!sprite) {
        q.color = tint;
        batch_.Add(frame, q);
        return;
    }
    const Color base = Mul(sprite->color, tint);
    // When the atlas is absent or does not hold this sprite, the code falls through to the
    // procedural shape below.
    if (const PictureEntry* picture =
            pictures_ && (!sprite->model.empty() || !sprite->image.empty()) ? pictures_->Find(sprite->name) : nullptr) {
        // Fitted into the rectangle at the picture's own aspect.
        const float fitW = std::min(w, h * picture->aspect), fitH = fitW / picture->aspect;
        // A 200 by 100 rectangle and an aspect of 0.5 give a fitted size of 50 by 100, placed
        // around the rectangle's centre. The fill cut set above is still measured on the whole
        // rectangle.
        const Vector2 centre = (min + max) * 0.5f;
        q.kind = UiKind::Picture;
        q.min = {centre.x - fitW * 0.5f, centre.y - fitH * 0.5f};
        q.max = {centre.x + fitW * 0.5f, centre.y + fitH * 0.5f};
        q.uvMin = picture->uvMin;
        q.uvMax = picture->uvMax;
        q.color = base;
        batch_.Add(frame, q);
        return;
    }
    // With a shorter side of 100 an icon gets a radius of 22 and other shapes stop at 12; with 40
    // the latter get 10.
    const float radius = sprite->shape == "icon" ? 0.22f * m : std::min(12.0f, 0.25f * m);
    // Added ahead of the sprite so that it lies underneath, 4 units lower. It is a copy of q and
    // so keeps the fill cut; mostly transparent sprites get none, as the shadow would show through
    // them.
    if (shadow && base.a > 0.5f) {
        UiQuad s = q;
        s.min = {min.x, min.y - 4};
        s.max = {max.x, max.y - 4};
        s.color = {0, 0, 0, 0.3f * base.a};
        s.radius = radius;
        s.softness = 5;
        batch_.Add(frame, s);
    }
    auto glyphs = [&](Vector2 gmin, Vector2 gmax, Color color, float heightShare) {
        if (sprite->glyph.empty()) return;
        const float gw = gmax.x - gmin.x, gh = gmax.y - gmin.y;
        // Advances are summed without kerning, which is close enough for choosing a size.
        float width1 = 0;  // the glyph text's width at size 1
        for (size_t i = 0; i < sprite->glyph.size();) {
            const uint32_t cp = NextCodepoint(sprite->glyph, i);
            const GlyphInfo* g = font_.Find(cp);
            width1 += (g ? *g : font_.Fallback()).advance;
        }
        // The smaller of the height limit and the width limit wins. In a 100 by 100 box with share
        // 0.55, a text 1.2 wide stays at 55, while one 2.4 wide drops to about 34.
        const float size = std::min(gh * heightShare, width1 > 0 ? gw * 0.82f / width1 : gh);
        const std::vector<TextRun> runs = ParseRichText(sprite->glyph, size);
        // DrawGlyphs reads the cut from this member. It is put back right after, or later labels
        // would be cut at this sprite's edge.
        fillEdge_ = fillEdge;
        DrawGlyphs(frame, gmin, gmax, runs, size, TextAlign::Center, color, false);
        fillEdge_ = 1e30f;
    };
    if (sprite->shape == "round") {
        q.kind = UiKind::Ellipse;
        q.color = base;
        q.gradient = 0.08f;
        batch_.Add(frame, q);
        glyphs(min, max, Contrast(base), 0.62f);
    } else if (sprite->shape == "icon") {
        // The test looks at the sprite's own colour, not the tinted one, so an image can colour a
        // white pictogram. Without a glyph the tile is drawn instead.
        if (IsWhite(sprite->color) && !sprite->glyph.empty()) {
            glyphs(min, max, base, 0.9f);  // a pictogram: the glyph is the picture
            return;
        }
        q.color = base;
        q.radius = radius;
        // A see-through tile stays flat; only a nearly opaque one is shaded from top to bottom.
        q.gradient = base.a > 0.95f ? 0.08f : 0;
        batch_.Add(frame, q);
        if (sprite->name.find("lock") != std::string::npos) {
            DrawPadlock(frame, (min + max) * 0.5f, 0.42f * m, Contrast(base), fillEdge);
            return;
        }
        // A wide tile is a control's background with a label of its own; only a squarish tile shows its glyph.
        if (w <= 1.8f * h) glyphs(min, max, Contrast(base), 0.55f);
    } else {
        q.color = base;
        q.radius = radius;
        q.gradient = base.a > 0.95f ? 0.07f : 0;
        batch_.Add(frame, q);
    }
}

// All parts are fractions of s around the centre and are added back to front: shackle, body,
// keyhole. Each takes the same fill cut, so a partly filled tile cuts its padlock at the same x.
void UiPainter::DrawPadlock(const Affine2& frame, Vector2 centre, float s, Color color, float fillEdge) {
    UiQuad shackle;
    shackle.kind = UiKind::Ring;
    shackle.min = {centre.x - 0.27f * s, centre.y - 0.13f * s};
    shackle.max = {centre.x + 0.27f * s, centre.y + 0.53f * s};
    shackle.radius = 0.12f * s;
    shackle.color = color;
    shackle.fillEdge = fillEdge;
    shackle.clipBelow = centre.y + 0.19f * s;  // the body hides the rest; cut, so a see-through lock shows no overlap
    batch_.Add(frame, shackle);
    UiQuad body;
    body.min = {centre.x - 0.4f * s, centre.y - 0.43f * s};
    // The body's top, 0.19 s above the centre, must equal the shackle's clipBelow; otherwise a gap
    // or an overlap appears. For s = 100 both lie 19 above the centre.
    body.max = {centre.x + 0.4f * s, centre.y + 0.19f * s};
    body.radius = 0.1f * s;
    body.color = color;
    body.fillEdge = fillEdge;
    batch_.Add(frame, body);
    UiQuad hole;
    hole.kind = UiKind::Ellipse;
    hole.min = {centre.x - 0.08f * s, centre.y - 0.2f * s};
    hole.max = {centre.x + 0.08f * s, centre.y - 0.04f * s};
    hole.color = {0.1f, 0.1f, 0.12f, color.a};
    hole.fillEdge = fillEdge;
    batch_.Add(frame, hole);
}

void UiPainter::DrawText(const Affine2& frame, Vector2 min, Vector2 max, std::string_view text, float size,
                         TextAlign align, Color color, bool oneLine) {
    if (text.empty() || color.a <= 0.002f || size <= 0) return;
    const std::vector<TextRun> runs = ParseRichText(text, size);
    DrawGlyphs(frame, min, max, runs, size, align, color, true, oneLine);
}

// Works in three steps: runs become atoms with sizes and advances, atoms become lines, and lines
// become quads. The atom, line and baseline vectors are members reused by each call, so nothing
// may hold on to them across a nested call.
void UiPainter::DrawGlyphs(const Affine2& frame, Vector2 min, Vector2 max, const std::vector<TextRun>& runs, float size,
                           TextAlign align, Color color, bool shadow, bool oneLine) {
    atoms_.clear();
    const GlyphInfo* previous = nullptr;
    for (const TextRun& run : runs) {
        const float s = size * run.sizeScale;
        Color c = color;
        // A run's own colour replaces the label's, but its alpha is multiplied by the label's so
        // that coloured words fade along with the rest.
        if (run.color) c = {run.color->r, run.color->g, run.color->b, run.color->a * color.a};
        if (run.kind == TextRun::Kind::LineBreak) {
            Atom a;
            a.kind = Atom::Kind::Break;
            a.size = s;
            atoms_.push_back(a);
            // Kerning applies only between neighbouring glyphs, so a break or an inline sprite
            // ends the pair.
            previous = nullptr;
        } else if (run.kind == TextRun::Kind::Sprite) {
            Atom a;
            a.kind = Atom::Kind::Sprite;
            a.sprite = SpriteNamed(run.text);
            // An unknown sprite leaves no atom and therefore takes no room.
            if (!a.sprite) continue;
            a.size = s;
            // The square is one font size wide, with 0.04 of a size free on either side.
            a.advance = s * 1.08f;
            a.color = c;
            atoms_.push_back(a);
            previous = nullptr;
        } else {
            for (size_t i = 0; i < run.text.size();) {
                const uint32_t cp = NextCodepoint(run.text, i);
                if (cp == '\r') continue;
                const GlyphInfo* g = font_.Find(cp == '\t' ? ' ' : cp);
                if (!g) g = &font_.Fallback();
                Atom a;
                a.glyph = g;
                a.size = s;
                a.kern = previous ? font_.Kerning(*previous, *g) * s : 0;
                // Kerning is counted in the advance, so widths are plain sums of advances; when
                // drawing, it also shifts the glyph itself.
                a.advance = a.kern + g->advance * s;
                a.color = c;
                a.bold = run.bold;
                a.blank = cp == ' ' || cp == '\t' || cp == 0xA0;
                atoms_.push_back(a);
                previous = g;
            }
        }
    }
    // The layout below reads the first line's size and needs at least one atom.
    if (atoms_.empty()) return;

    // A one-line label (a number that can grow, such as the coin count) shrinks as a whole to its box's width
    // rather than breaking between its icon and its digits.
    const float boxWidth = max.x - min.x;
    if (oneLine && boxWidth > 0) {
        float width = 0;
        for (const Atom& a : atoms_) width += a.advance;
        if (width > boxWidth) {
            // Size, advance and kerning shrink by the same factor, so the proportions hold: a
            // label 300 wide in a box of 240 is scaled by 0.8.
            const float k = boxWidth / width;
            for (Atom& a : atoms_) {
                a.size *= k;
                a.advance *= k;
                a.kern *= k;
            }
        }
    }

    // Lines: hard breaks, then word wrap at the last blank when a line outgrows the box.
    const float maxWidth = oneLine ? 0 : boxWidth;
    lines_.clear();
    // Measures without trailing blanks, so that a space at the end does not push a centred or
    // right-aligned line aside.
    auto widthOf = [&](size_t begin, size_t end) {
        while (end > begin && atoms_[end - 1].blank) --end;  // trailing blanks take no room
        float w = 0;
        for (size_t k = begin; k < end; ++k) w += atoms_[k].advance;
        return w;
    };
    // The fallback serves lines without atoms, such as the empty one between two breaks, which
    // would otherwise have no height.
    auto sizeOf = [&](size_t begin, size_t end, float fallback) {
        float s = 0;
        for (size_t k = begin; k < end; ++k) s = std::max(s, atoms_[k].size);
        return s > 0 ? s : fallback;
    };
    // SIZE_MAX means that the current line has no blank to wrap at yet.
    size_t begin = 0, lastBlank = SIZE_MAX;
    float x = 0;
    for (size_t i = 0; i < atoms_.size(); ++i) {
        const Atom& a = atoms_[i];
        if (a.kind == Atom::Kind::Break) {
            lines_.push_back({begin, i, widthOf(begin, i), sizeOf(begin, i, a.size)});
            begin = i + 1;
            x = 0;
            lastBlank = SIZE_MAX;
            continue;
        }
        if (a.blank) lastBlank = i;
        x += a.advance;
        // A blank never triggers a wrap itself. A single word wider than the box runs over its
        // edge, since there is no earlier blank, and a blank that opens the line is not used
        // because it would leave an empty line.
        if (maxWidth > 0 && x > maxWidth && !a.blank && lastBlank != SIZE_MAX && lastBlank > begin) {
            lines_.push_back({begin, lastBlank, widthOf(begin, lastBlank), sizeOf(begin, lastBlank, size)});
            // The blank at the wrap belongs to neither line. The atoms after it have been measured
            // already, so x is summed again: with atoms 20 wide and a box of 100, "aaa bbb"
            // overflows at the second b, and the new line starts with x = 40.
            begin = lastBlank + 1;
            x = 0;
            for (size_t k = begin; k <= i; ++k) x += atoms_[k].advance;
            lastBlank = SIZE_MAX;
        }
    }
    // The remainder is pushed unconditionally, so lines_ has at least one entry for front() and
    // back() below.
    lines_.push_back({begin, atoms_.size(), widthOf(begin, atoms_.size()), sizeOf(begin, atoms_.size(), size)});

    // Baselines, then the block centred on the box's middle by its capitals.
    std::vector<float>& baselines = baselines_;
    baselines.assign(lines_.size(), 0);
    // y points up, so baselines go down from 0, each by the height of the line it belongs to.
    for (size_t l = 1; l < lines_.size(); ++l) baselines[l] = baselines[l - 1] - lines_[l].size * kLineGap;
    const float top = font_.capHeight() * lines_.front().size;
    // The block reaches from the first line's capital tops to the last baseline. One line of size
    // 50 with a capital height of 0.7 in a box from 0 to 100 gets its baseline at 32.5, and its
    // capitals end at 67.5.
    const float offset = (min.y + max.y) * 0.5f - (top + baselines.back()) * 0.5f;

    // Inline sprites are drawn once the glyphs are out: drawing one may lay out its own glyph text.
    struct InlineSprite {
        Vector2 min, max;
        const Sprite* sprite;
        float alpha;
    };
    // A local list of copies, because a nested DrawGlyphs call clears atoms_ and lines_.
    std::vector<InlineSprite> inlineSprites;
    // Pass 0 adds the shadows of all lines and pass 1 the glyphs, so no shadow darkens a
    // neighbouring letter. Without shadows only pass 1 runs.
    for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
        for (size_t l = 0; l < lines_.size(); ++l) {
            const Line& line = lines_[l];
            float pen = min.x;
            if (align == TextAlign::Center) pen = (min.x + max.x - line.width) * 0.5f;
            if (align == TextAlign::Right) pen = max.x - line.width;
            const float base = baselines[l] + offset;
            for (size_t k = line.begin; k < line.end; ++k) {
                const Atom& a = atoms_[k];
                if (a.kind == Atom::Kind::Sprite) {
                    // Collected in one pass only, or each sprite would be drawn twice.
                    if (pass == 1)
                        inlineSprites.push_back({{pen + a.size * 0.04f, base - a.size * 0.14f},
                                                 {pen + a.size * 1.04f, base + a.size * 0.86f},
                                                 a.sprite,
                                                 a.color.a});
                } else if (a.glyph && a.glyph->u1 > a.glyph->u0) {
                    // Glyphs with no width in the atlas, such as a space, add no quad, but the pen
                    // below still moves on.
                    const GlyphInfo& g = *a.glyph;
                    const float gx = pen + a.kern;
                    UiQuad q;
                    q.kind = UiKind::Glyph;
                    q.min = {gx + g.x0 * a.size, base + g.y0 * a.size};
                    q.max = {gx + g.x1 * a.size, base + g.y1 * a.size};
                    // The atlas's v runs against the frame's y, so the lower edge takes v1 and the
                    // upper edge v0.
                    q.uvMin = {g.u0, g.v1};
                    q.uvMax = {g.u1, g.v0};
                    q.fillEdge = fillEdge_;
                    if (pass == 0) {
                        // Shifted right and down in proportion to the size: at size 40 by 1.2 and
                        // 2 units.
                        const Vector2 d{a.size * 0.03f, -a.size * 0.05f};
                        q.min = q.min + d;
                        q.max = q.max + d;
                        q.color = {0, 0, 0, 0.35f * a.color.a};
                        q.threshold = kShadowEdge;
                    } else {
                        q.color = a.color;
                        q.threshold = a.bold ? kBoldEdge : kRegularEdge;
                    }
                    batch_.Add(frame, q);
                }
                pen += a.advance;
            }
        }
    }
    // The white tint keeps a sprite's own colours; of the text colour only the alpha is passed on.
    for (const InlineSprite& s : inlineSprites) DrawSprite(frame, s.min, s.max, s.sprite, {1, 1, 1, s.alpha});
}

void UiPainter::DrawParticles(const ParticleSystem& effect, const CanvasMetrics& metrics, Vector3 canvasOrigin) {
    // Maps canvas units to window pixels; particle positions are made relative to the canvas
    // origin before it applies.
    const Affine2 root = Affine2::Translate(metrics.centre) * Affine2::Scale({metrics.scale, metrics.scale});
    for (const Particle& p : effect.particles()) {
        // Age as a share of the lifetime; a lifetime of zero counts as new instead of dividing by
        // zero.
        const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0;
        const Vector3 at = p.position - canvasOrigin;
        // Particles shrink to 60% of their size by the end: size 10 at half its life gives a half
        // width of 4.
        const float half = p.size * (1 - 0.4f * t) * 0.5f;
        UiQuad q;
        q.kind = UiKind::Disc;
        q.min = {at.x - half, at.y - half};
        q.max = {at.x + half, at.y + half};
        q.color = p.color;
        // The fade starts slowly: 0.75 of the alpha is left at half the lifetime and none at the
        // end, where Add drops the quad.
        q.color.a *= 1 - t * t;
        batch_.Add(root, q);
    }
}

}  // namespace platform::gl
