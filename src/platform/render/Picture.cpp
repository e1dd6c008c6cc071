// The one translation unit that holds stb_image's code (PNG only), with the chunk walk that checks a file first.
#include "platform/render/Picture.h"

#include <array>
#include <cstring>
#include <memory>

#include "platform/content/Assets.h"
#include "platform/content/ContentLimits.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
// A limit inside stb_image itself, besides the one CheckChunks sets with kMaxPictureSide.
#define STBI_MAX_DIMENSIONS 4096
#include <stb/stb_image.h>

namespace platform {
namespace {

// The CRC-32 of PNG and zlib (reflected, polynomial 0xEDB88320).
uint32_t Crc32(const uint8_t* data, size_t size) {
    // Built once, on the first call. Each entry is the result of eight shift steps for one byte
    // value, so the loop below needs one lookup per byte.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG stores its numbers with the highest byte first: 0, 0, 1, 0 is 256. Each byte is widened
// before the shift, since a high byte moved up by 24 would not fit a signed int.
uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// Walks the chunks: each whole and matching its CRC, IHDR first with sides in range, IEND last.
bool CheckChunks(const std::vector<uint8_t>& bytes, std::string& problem) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        problem = "not a PNG file (no PNG signature)";
        return false;
    }
    size_t at = 8;
    bool first = true;
    while (true) {
        // Even an empty chunk takes 12 bytes: length, type and CRC of 4 each. The position does
        // not pass the end of the file, so the subtraction cannot wrap.
        if (bytes.size() - at < 12) {
            problem = "cut short: it ends before its IEND chunk";
            return false;
        }
        const uint32_t length = BigEndian32(&bytes[at]);
        // Compared with what is left, so that a huge length is not added to anything before it is
        // known to fit.
        if (length > bytes.size() - at - 12) {
            problem = "cut short: a chunk of " + std::to_string(length) + " bytes runs past the end";
            return false;
        }
        const uint8_t* type = &bytes[at + 4];
        const std::string name(reinterpret_cast<const char*>(type), 4);
        // The CRC covers the type and the data but not the length field, hence length + 4, and it
        // is stored right after the data.
        if (Crc32(type, length + 4) != BigEndian32(type + 4 + length)) {
            problem = "damaged: its " + name + " chunk at byte " + std::to_string(at) + " fails its CRC";
            return false;
        }
        if (first) {
            // The 13 bytes asked for here also cover the width and height read next.
            if (name != "IHDR" || length < 13) {
                problem = "damaged: it does not begin with its IHDR chunk";
                return false;
            }
            const uint32_t w = BigEndian32(type + 4), h = BigEndian32(type + 8);
            if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
                problem = "a picture of " + std::to_string(w) + "x" + std::to_string(h) +
                          " pixels; each side must be 1 to " + std::to_string(kMaxPictureSide);
                return false;
            }
            first = false;
        }
        // A 13-byte IHDR at byte 8 leads to 8 + 12 + 13 = 33. Each pass moves on by 12 or more, so
        // the walk ends. Bytes after IEND are not looked at.
        at += 12 + length;
        if (name == "IEND") return true;
    }
}

}  // namespace

bool DecodePng(const std::vector<uint8_t>& bytes, const std::string& name, Picture& out, std::string& error) {
    out = {};
    auto fail = [&](const std::string& problem) {
        error = name + ": " + problem;
        return false;
    };
    if (bytes.size() > ContentLimits::kMediaFileBytes) return fail("the file is larger than a picture may be");
    std::string problem;
    // Comes before decoding, so damage and oversized pictures are refused before stb_image sees
    // the bytes.
    if (!CheckChunks(bytes, problem)) return fail(problem);
    int w = 0, h = 0, channels = 0;
    // The pointer frees the pixels on every way out. The final 4 asks for RGBA whatever the file
    // holds; channels only receives the file's own number, so the size below uses 4.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4), stbi_image_free);
    if (!pixels) return fail(std::string("not decodable: ") + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    return true;
}

bool LoadPicture(const std::filesystem::path& file, Picture& out, std::string& error) {
    std::vector<uint8_t> bytes;
    // When reading fails, out keeps what it held; DecodePng is what empties it.
    if (!ReadBoundedFile(file, ContentLimits::kMediaFileBytes, bytes, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return DecodePng(bytes, file.string(), out, error);
}

}  // namespace platform
