// Baking the UI font's signed-distance atlas with stb_truetype.
#include "platform/render/gl/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <limits>

#include "platform/content/Assets.h"
#include "platform/content/ContentLimits.h"
#include "platform/render/FontFile.h"

namespace platform::gl {

// Defined here so the header needs no stb_truetype. The info points into data_, so those bytes
// must stay in place while the face is used.
struct Font::Face {
    stbtt_fontinfo info{};
};

namespace {

constexpr float kBakeEm = 44.0f;                 // atlas pixels per em
constexpr int kPadding = 6;                      // atlas pixels of distance field around each glyph
constexpr float kOnEdge = 128.0f;                // byte value on the outline
// 128 / 6 is about 21.3, so the field falls to 0 six pixels outside the outline and reaches 255
// about six pixels inside.
constexpr float kPerPixel = kOnEdge / kPadding;  // byte value change per atlas pixel of distance

}  // namespace

// Needs i < text.size(). Each path moves i forward by at least one, so a loop over the text ends
// even on malformed bytes. E2 82 AC shows the steps: the lead byte leaves 2, then 2 * 64 + 2 =
// 130, then 130 * 64 + 44 = 8364, which is U+20AC.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07;
    } else {
        // A stray continuation byte or an invalid lead byte is consumed alone.
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<size_t>(extra) >= text.size()) {  // cut short at the end
        i = text.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = byte(i + static_cast<size_t>(k));
        if ((cc & 0xC0) != 0x80) {
            // Stops on the offending byte without consuming it, so it is decoded next: E2 41 42
            // gives U+FFFD, then A and B.
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

bool Font::Load(const std::filesystem::path& file, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadBoundedFile(file, ContentLimits::kMediaFileBytes, bytes, error)) {
        error = "cannot read the font " + file.string() + ": " + error;
        return false;
    }
    return Load(std::move(bytes), file, error);
}

bool Font::Load(std::vector<uint8_t> bytes, const std::filesystem::path& file, std::string& error) {
    // stb_truetype reads only what the check has proven to be there.
    if (!CheckFont(bytes, "the font " + file.string(), error)) return false;
    data_ = std::move(bytes);
    face_ = std::make_shared<Face>();
    if (!stbtt_InitFont(&face_->info, data_.data(), 0)) {
        error = "the font " + file.string() + " is not a TrueType font";
        return false;
    }
    // Kerning comes from the 'kern' table, which the check covers; stb_truetype's GPOS reader is left out.
    face_->info.gpos = 0;
    file_ = file;
    stbtt_fontinfo& info = face_->info;
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, kBakeEm);
    pixelScale_ = scale / kBakeEm;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = static_cast<float>(ascent) * pixelScale_;
    int x0, y0, x1, y1;
    if (stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1)) capHeight_ = static_cast<float>(y1) * pixelScale_;
    spread_ = 255.0f / kPerPixel / kBakeEm;

    // Place each glyph's field on shelves of a 1024-wide atlas; a field is baked the first time its glyph is
    // asked for (Find), so a start-up bakes only the letters its first screen shows.
    atlasWidth_ = 1024;
    int x = 1, y = 1, shelf = 0;
    for (uint32_t cp : FontCharset()) {
        const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        if (g == 0 && cp != ' ') continue;
        Glyph glyph;
        glyph.info.glyphIndex = g;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, g, &advance, &bearing);
        glyph.info.advance = static_cast<float>(advance) * pixelScale_;
        // The field's box as stbtt_GetGlyphSDF makes it: the glyph's pixel box and the padding around it.
        int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
        stbtt_GetGlyphBitmapBox(&info, g, scale, scale, &ix0, &iy0, &ix1, &iy1);
        if (ix0 != ix1 && iy0 != iy1) {
            glyph.w = ix1 - ix0 + 2 * kPadding;
            glyph.h = iy1 - iy0 + 2 * kPadding;
            if (x + glyph.w + 1 > atlasWidth_) {
                x = 1;
                y += shelf + 1;
                shelf = 0;
            }
            glyph.x = x;
            glyph.y = y;
            x += glyph.w + 1;
            shelf = std::max(shelf, glyph.h);
            // Atlas rows grow downwards, glyph y grows upwards: the quad's top is at -yoff.
            const int xoff = ix0 - kPadding, yoff = iy0 - kPadding;
            glyph.info.x0 = static_cast<float>(xoff) / kBakeEm;
            glyph.info.x1 = static_cast<float>(xoff + glyph.w) / kBakeEm;
            glyph.info.y1 = static_cast<float>(-yoff) / kBakeEm;
            glyph.info.y0 = static_cast<float>(-yoff - glyph.h) / kBakeEm;
        } else {
            glyph.baked = true;  // a blank glyph such as the space: nothing to bake, atlas coordinates 0
        }
        glyphs_[cp] = glyph;
    }
    atlasHeight_ = 64;
    while (atlasHeight_ < y + shelf + 1) atlasHeight_ *= 2;
    atlas_.assign(static_cast<size_t>(atlasWidth_) * static_cast<size_t>(atlasHeight_), 0);
    for (auto& [cp, glyph] : glyphs_) {
        if (glyph.baked) continue;
        glyph.info.u0 = static_cast<float>(glyph.x) / static_cast<float>(atlasWidth_);
        glyph.info.v0 = static_cast<float>(glyph.y) / static_cast<float>(atlasHeight_);
        glyph.info.u1 = static_cast<float>(glyph.x + glyph.w) / static_cast<float>(atlasWidth_);
        glyph.info.v1 = static_cast<float>(glyph.y + glyph.h) / static_cast<float>(atlasHeight_);
    }
    bakeScale_ = scale;
    if (const GlyphInfo* q = Find('?')) fallback_ = *q;
    if (glyphs_.empty()) {
        error = "the font " + file.string() + " has none of the characters the UI needs";
        return false;
    }
    return true;
}

void Font::Bake(Glyph& glyph) const {
    glyph.baked = true;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* pixels = stbtt_GetGlyphSDF(&face_->info, bakeScale_, glyph.info.glyphIndex, kPadding,
                                              static_cast<unsigned char>(kOnEdge), kPerPixel, &w, &h, &xoff, &yoff);
    if (!pixels) return;
    // The same box as placed; copied within the place whatever happens.
    const int cw = std::min(w, glyph.w), ch = std::min(h, glyph.h);
    for (int row = 0; row < ch; ++row)
        std::copy_n(pixels + row * w, cw,
                    atlas_.begin() + static_cast<std::ptrdiff_t>((glyph.y + row) * atlasWidth_ + glyph.x));
    stbtt_FreeSDF(pixels, nullptr);
    dirtyFirst_ = std::min(dirtyFirst_, glyph.y);
    dirtyEnd_ = std::max(dirtyEnd_, glyph.y + ch);
}

bool Font::TakeChangedRows(int& first, int& count) {
    if (dirtyEnd_ <= dirtyFirst_) return false;
    first = dirtyFirst_;
    count = dirtyEnd_ - dirtyFirst_;
    dirtyFirst_ = std::numeric_limits<int>::max();
    dirtyEnd_ = 0;
    return true;
}

const GlyphInfo* Font::Find(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    if (it == glyphs_.end()) return nullptr;
    if (!it->second.baked) Bake(it->second);
    return &it->second.info;
}

float Font::Kerning(const GlyphInfo& left, const GlyphInfo& right) const {
    if (!face_) return 0;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&face_->info, left.glyphIndex, right.glyphIndex)) * pixelScale_;
}

}  // namespace platform::gl
