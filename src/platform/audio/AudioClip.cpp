// WAV decoding and the AudioClip asset loader.
#include "platform/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/content/Assets.h"
#include "platform/content/ContentError.h"

namespace platform {
namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

[[noreturn]] void Fail(const std::string& path, const std::string& problem) { throw ContentError(path, "", problem); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

AudioClip::AudioClip(std::string path, int channels, int sampleRate, std::vector<int16_t> samples)
    : name_(std::filesystem::path(path).stem().string()),
      path_(std::move(path)),
      channels_(channels < 1 ? 1 : channels),
      sampleRate_(sampleRate < 1 ? 1 : sampleRate),
      samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> DecodeWav(std::span<const uint8_t> bytes, const std::string& path) {
    auto fail = [&path](const std::string& problem) { Fail(path, problem); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        fail("not a WAV file (no RIFF/WAVE header)");

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = ReadU32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) fail("the WAV format chunk is cut short");
            format = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            rate = ReadU32(chunk + 12);
            bits = ReadU16(chunk + 22);
            if (format == kFormatExtensible && size >= 40) format = ReadU16(chunk + 8 + 24);  // the sub-format
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = std::min<size_t>(size, available);  // a writer that never patched the size: take what is there
            break;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) fail("the WAV file has no format chunk");
    if (format != kFormatPcm) fail("the WAV file is not PCM (format " + std::to_string(format) + "); use 16-bit PCM");
    if (bits != 16) fail("the WAV file has " + std::to_string(bits) + "-bit samples; use 16-bit PCM");
    if (channels != 1 && channels != 2)
        fail("the WAV file has " + std::to_string(channels) + " channels; use mono or stereo");
    if (rate == 0) fail("the WAV file has a sample rate of 0");
    if (!data) fail("the WAV file has no data chunk");

    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    const size_t count = (dataSize / frameBytes) * channels;
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(ReadU16(data + 2 * i));
    return std::make_shared<AudioClip>(path, channels, static_cast<int>(rate), std::move(samples));
}

void RegisterAudioAssetLoaders(AssetDatabase& db) {
    db.RegisterLoader<AudioClip>([](AssetDatabase& assets, const std::string& path) {
        std::ifstream in(assets.contentDir() / path, std::ios::binary);
        if (!in) throw ContentError(path, "", "the file does not exist or cannot be read");
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodeWav(bytes, path);
    });
}

}  // namespace platform
