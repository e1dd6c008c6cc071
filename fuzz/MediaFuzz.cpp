// libFuzzer targets for the decoders the game runs on its own media files, one per kind (TORVANE_FUZZ_MEDIA names
// it): each input is a whole file, decoded exactly as the game decodes it at load and at first use. A decoder
// must end in a result or a refusal; anything else (a crash, undefined behaviour, a read past the input) is a
// finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/content/ContentError.h"
#include "platform/core/Log.h"
#include "platform/media/Media.h"
#include "platform/render/Model.h"
#include "platform/render/Picture.h"
#include "platform/render/gl/Font.h"

namespace {

const std::string kind = TORVANE_FUZZ_MEDIA;

// A font's tables carry checksums, which mutated bytes almost never keep; they are made right again here, so that
// the inputs reach the walk that bounds stb_truetype's reads, and stb_truetype itself, rather than stopping at
// the checksums.
void MendFontChecksums(std::vector<uint8_t>& bytes) {
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
               static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    if (bytes.size() < 12) return;
    const size_t tables = static_cast<size_t>(bytes[4]) << 8 | bytes[5];
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= bytes.size(); ++i) {
        const size_t entry = 12 + 16 * i;
        const uint64_t offset = u32(entry + 8), length = u32(entry + 12);
        if (offset + length > bytes.size()) continue;
        const bool head =
            std::equal(bytes.begin() + static_cast<long>(entry), bytes.begin() + static_cast<long>(entry + 4), "head");
        uint32_t sum = 0;
        for (uint64_t at = offset; at < offset + length; at += 4) {
            uint32_t word = 0;
            for (uint64_t b = at; b < at + 4; ++b) word = word << 8 | (b < offset + length ? bytes[b] : 0);
            if (!(head && at == offset + 8)) sum += word;
        }
        for (int b = 0; b < 4; ++b)
            bytes[entry + 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(sum >> (24 - 8 * b));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::ClearSinks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (kind == "ttf") MendFontChecksums(bytes);
    std::string error;
    // The content check first, as at load; then what plays or draws the file does its own decoding.
    try {
        platform::CheckMediaBytes("fuzz." + kind, bytes);
    } catch (const platform::ContentError& e) {
        if (e.problem().empty()) __builtin_trap();  // a refusal names what is wrong
        return 0;
    }
    if (kind == "glb") {
        platform::ModelData model;
        if (!platform::LoadModel(bytes, "fuzz.glb", model, error)) __builtin_trap();  // passed once, passes again
        for (uint32_t i : model.indices)
            if (i >= model.vertices.size()) __builtin_trap();
        for (const auto& v : model.vertices)
            for (uint8_t j : v.joints)
                if (model.skinned() && j >= model.joints.size()) __builtin_trap();
    } else if (kind == "wav" || kind == "ogg") {
        const auto clip =
            kind == "wav" ? platform::DecodeWav(bytes, "fuzz.wav") : platform::DecodeOgg(bytes, "fuzz.ogg");
        if (static_cast<int64_t>(clip->samples().size()) != clip->frames() * clip->channels()) __builtin_trap();
    } else if (kind == "png") {
        platform::Picture picture;
        if (!platform::DecodePng(bytes, "fuzz.png", picture, error)) __builtin_trap();
    } else if (kind == "ttf") {
        platform::gl::Font font;
        if (!font.Load(bytes, "fuzz.ttf", error)) return 0;  // passed the check, yet has none of the characters
        for (uint32_t a : {'A', 'V', 'T', 'o'})
            for (uint32_t b : {'A', 'V', 'T', 'o'})
                if (const auto* left = font.Find(a))
                    if (const auto* right = font.Find(b)) (void)font.Kerning(*left, *right);
    }
    return 0;
}
