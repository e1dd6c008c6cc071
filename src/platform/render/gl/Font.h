// The UI font: a TrueType face baked into a signed-distance atlas, so one texture draws crisp text at every size
// and weight (bold lowers the edge threshold). Each glyph has its place in the atlas from the start and is baked
// there the first time it is asked for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::gl {

struct GlyphInfo {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas texture coordinates
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline, em units, y up
    float advance = 0;                     // em units
    int glyphIndex = 0;
};

class Font {
public:
    // Loads the face and places its glyphs in the atlas (one byte per texel, 0.5 on the outline). False with a
    // reason.
    bool Load(const std::filesystem::path& file, std::string& error);
    bool Load(std::vector<uint8_t> bytes, const std::filesystem::path& file, std::string& error);  // a file's bytes

    // nullptr for characters the atlas lacks. Bakes the glyph's field into the atlas the first time.
    const GlyphInfo* Find(uint32_t codepoint) const;
    const GlyphInfo& Fallback() const { return fallback_; }              // drawn for characters the atlas lacks
    float Kerning(const GlyphInfo& left, const GlyphInfo& right) const;  // em units
    float ascent() const { return ascent_; }                             // em units above the baseline
    float capHeight() const { return capHeight_; }                       // height of capitals, em units
    // How many em units one unit of the atlas's distance field spans; shaders turn this into edge widths.
    float distanceSpread() const { return spread_; }

    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    // The atlas rows baked into since the last call, for the texture's update; false when none.
    bool TakeChangedRows(int& first, int& count);
    const std::filesystem::path& file() const { return file_; }

private:
    struct Glyph {
        GlyphInfo info;
        int x = 0, y = 0, w = 0, h = 0;  // its place in the atlas, pixels
        bool baked = false;
    };
    void Bake(Glyph& glyph) const;

    std::filesystem::path file_;
    std::vector<uint8_t> data_;
    // Baked into as glyphs are first asked for, by Find, which is const to its callers.
    mutable std::vector<uint8_t> atlas_;
    mutable std::unordered_map<uint32_t, Glyph> glyphs_;
    mutable int dirtyFirst_ = std::numeric_limits<int>::max(), dirtyEnd_ = 0;
    float bakeScale_ = 1;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    GlyphInfo fallback_;
    float ascent_ = 0.9f, capHeight_ = 0.72f, spread_ = 0.1f;
    float pixelScale_ = 1;  // font units to em
    struct Face;
    std::shared_ptr<Face> face_;
};

// Decodes one UTF-8 character at `i`, advancing it; malformed bytes decode as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace platform::gl
