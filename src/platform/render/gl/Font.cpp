// Baking the UI font's signed-distance atlas with stb_truetype.
#include "platform/render/gl/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>

#include "platform/content/Assets.h"
#include "platform/content/ContentLimits.h"
#include "platform/render/FontFile.h"

namespace platform::gl {

struct Font::Face {
    stbtt_fontinfo info{};
};

namespace {

constexpr float kBakeEm = 44.0f;                 // atlas pixels per em
constexpr int kPadding = 6;                      // atlas pixels of distance field around each glyph
constexpr float kOnEdge = 128.0f;                // byte value on the outline
constexpr float kPerPixel = kOnEdge / kPadding;  // byte value change per atlas pixel of distance

}  // namespace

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

    // Bake each glyph's field, then pack the fields on shelves of a 1024-wide atlas.
    struct Baked {
        uint32_t cp;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* pixels = nullptr;
        GlyphInfo info;
    };
    std::vector<Baked> baked;
    for (uint32_t cp : FontCharset()) {
        const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        if (g == 0 && cp != ' ') continue;
        Baked b;
        b.cp = cp;
        b.info.glyphIndex = g;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, g, &advance, &bearing);
        b.info.advance = static_cast<float>(advance) * pixelScale_;
        b.pixels = stbtt_GetGlyphSDF(&info, scale, g, kPadding, static_cast<unsigned char>(kOnEdge), kPerPixel, &b.w,
                                     &b.h, &b.xoff, &b.yoff);
        baked.push_back(b);
    }
    atlasWidth_ = 1024;
    int x = 1, y = 1, shelf = 0;
    for (Baked& b : baked) {
        if (!b.pixels) continue;
        if (x + b.w + 1 > atlasWidth_) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        b.info.u0 = static_cast<float>(x);  // pixels for now; normalised once the height is known
        b.info.v0 = static_cast<float>(y);
        x += b.w + 1;
        shelf = std::max(shelf, b.h);
    }
    atlasHeight_ = 64;
    while (atlasHeight_ < y + shelf + 1) atlasHeight_ *= 2;
    atlas_.assign(static_cast<size_t>(atlasWidth_) * static_cast<size_t>(atlasHeight_), 0);
    for (Baked& b : baked) {
        if (b.pixels) {
            const int px = static_cast<int>(b.info.u0), py = static_cast<int>(b.info.v0);
            for (int row = 0; row < b.h; ++row)
                std::copy_n(b.pixels + row * b.w, b.w,
                            atlas_.begin() + static_cast<std::ptrdiff_t>((py + row) * atlasWidth_ + px));
            stbtt_FreeSDF(b.pixels, nullptr);
            // Atlas rows grow downwards, glyph y grows upwards: the quad's top is at -yoff.
            b.info.x0 = static_cast<float>(b.xoff) / kBakeEm;
            b.info.x1 = static_cast<float>(b.xoff + b.w) / kBakeEm;
            b.info.y1 = static_cast<float>(-b.yoff) / kBakeEm;
            b.info.y0 = static_cast<float>(-b.yoff - b.h) / kBakeEm;
            b.info.u0 = static_cast<float>(px) / static_cast<float>(atlasWidth_);
            b.info.v0 = static_cast<float>(py) / static_cast<float>(atlasHeight_);
            b.info.u1 = static_cast<float>(px + b.w) / static_cast<float>(atlasWidth_);
            b.info.v1 = static_cast<float>(py + b.h) / static_cast<float>(atlasHeight_);
        } else {
            b.info.u0 = b.info.v0 = b.info.u1 = b.info.v1 = 0;  // a blank glyph such as the space
        }
        glyphs_[b.cp] = b.info;
    }
    if (const GlyphInfo* q = Find('?')) fallback_ = *q;
    if (glyphs_.empty()) {
        error = "the font " + file.string() + " has none of the characters the UI needs";
        return false;
    }
    return true;
}

const GlyphInfo* Font::Find(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float Font::Kerning(const GlyphInfo& left, const GlyphInfo& right) const {
    if (!face_) return 0;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&face_->info, left.glyphIndex, right.glyphIndex)) * pixelScale_;
}

}  // namespace platform::gl
