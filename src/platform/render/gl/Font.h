// The UI font: a TrueType face baked once into a signed-distance atlas, so one texture draws crisp text at
// every size and weight (bold lowers the edge threshold).
#pragma once

#include <cstdint>
#include <filesystem>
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
    // Loads the face and bakes the atlas (one byte per texel, 0.5 on the outline). False with a reason.
    bool Load(const std::filesystem::path& file, std::string& error);
    bool Load(std::vector<uint8_t> bytes, const std::filesystem::path& file, std::string& error);  // a file's bytes

    const GlyphInfo* Find(uint32_t codepoint) const;                     // nullptr for characters the atlas lacks
    const GlyphInfo& Fallback() const { return fallback_; }              // drawn for characters the atlas lacks
    float Kerning(const GlyphInfo& left, const GlyphInfo& right) const;  // em units
    float ascent() const { return ascent_; }                             // em units above the baseline
    float capHeight() const { return capHeight_; }                       // height of capitals, em units
    // How many em units one unit of the atlas's distance field spans; shaders turn this into edge widths.
    float distanceSpread() const { return spread_; }

    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    void ReleaseAtlas() { std::vector<uint8_t>().swap(atlas_); }  // once uploaded: the pixels are not read again
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::vector<uint8_t> data_;
    std::vector<uint8_t> atlas_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    std::unordered_map<uint32_t, GlyphInfo> glyphs_;
    GlyphInfo fallback_;
    float ascent_ = 0.9f, capHeight_ = 0.72f, spread_ = 0.1f;
    float pixelScale_ = 1;  // font units to em
    struct Face;
    std::shared_ptr<Face> face_;
};

// Decodes one UTF-8 character at `i`, advancing it; malformed bytes decode as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace platform::gl
