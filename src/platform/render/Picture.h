// PNG pictures (the sprites' images), read with their chunks' checksums proven before stb_image decodes them,
// so that a damaged file is refused instead of showing as noise. Free of GL: the content check at load and the
// renderer read them the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height pixels, rows top first, four bytes a pixel
};

inline constexpr int kMaxPictureSide = 4096;  // pixels, either way

// Decodes a PNG file's bytes. False with a reason naming `name`: not a PNG, a chunk cut short or failing its
// CRC, no end chunk, a side of 0 or past kMaxPictureSide, or data stb_image cannot decode.
bool DecodePng(const std::vector<uint8_t>& bytes, const std::string& name, Picture& out, std::string& error);
// Reads `file` with ContentLimits' bound and decodes it.
bool LoadPicture(const std::filesystem::path& file, Picture& out, std::string& error);

}  // namespace platform
