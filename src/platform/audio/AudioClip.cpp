// WAV and Ogg Vorbis decoding and the AudioClip asset loader.
#include "platform/audio/AudioClip.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/content/Assets.h"
#include "platform/content/ContentError.h"
#include "platform/core/Log.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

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
      frames_(static_cast<int64_t>(samples.size()) / channels_),
      samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string path, int channels, int sampleRate, int64_t frames, std::vector<uint8_t> vorbis)
    : name_(std::filesystem::path(path).stem().string()),
      path_(std::move(path)),
      channels_(channels < 1 ? 1 : channels),
      sampleRate_(sampleRate < 1 ? 1 : sampleRate),
      frames_(frames),
      vorbis_(std::move(vorbis)) {}

const std::vector<int16_t>& AudioClip::samples() const {
    if (vorbis_.empty()) return samples_;
    int error = 0;
    stb_vorbis* stream = stb_vorbis_open_memory(vorbis_.data(), static_cast<int>(vorbis_.size()), &error, nullptr);
    if (stream) {
        samples_.reserve(static_cast<size_t>(frames_) * static_cast<size_t>(channels_));
        std::vector<short> block(4096 * static_cast<size_t>(channels_));
        for (;;) {
            const int got = stb_vorbis_get_samples_short_interleaved(stream, channels_, block.data(),
                                                                     static_cast<int>(block.size()));
            if (got <= 0) break;
            samples_.insert(samples_.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(got) * channels_);
        }
        stb_vorbis_close(stream);
    }
    // A stream cut short plays what decoded; its length follows, so a loop wraps where the sound ends.
    if (static_cast<int64_t>(samples_.size()) / channels_ != frames_) {
        Log::Error("audio: '" + path_ + "' decodes to " + std::to_string(samples_.size() / channels_) + " of its " +
                   std::to_string(frames_) + " frames");
        frames_ = static_cast<int64_t>(samples_.size()) / channels_;
    }
    std::vector<uint8_t>().swap(vorbis_);
    return samples_;
}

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

std::shared_ptr<AudioClip> DecodeOgg(std::span<const uint8_t> bytes, const std::string& path) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) Fail(path, "not an Ogg file (no OggS header)");
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) Fail(path, "the Ogg file is too large");
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!vorbis)
        Fail(path, "not a Vorbis stream the decoder can read (stb_vorbis error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);
    const unsigned frames = stb_vorbis_stream_length_in_samples(vorbis);
    stb_vorbis_close(vorbis);
    if (channels != 1 && channels != 2)
        Fail(path, "the Ogg file has " + std::to_string(channels) + " channels; use mono or stereo");
    if (frames == 0) Fail(path, "the Ogg file holds no sound (its stream has no length)");
    return std::make_shared<AudioClip>(path, channels, rate, static_cast<int64_t>(frames),
                                       std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::shared_ptr<AudioClip> AudioClip::Pending(std::string path) {
    auto clip = std::make_shared<AudioClip>(std::move(path), 1, 44100, std::vector<int16_t>{});
    clip->pending_ = true;
    return clip;
}

void AudioClip::Arrive(AudioClip&& decoded) {
    const std::string path = path_;
    *this = std::move(decoded);
    path_ = path;
    pending_ = false;
}

std::shared_ptr<AudioClip> ReadAudioFile(const std::filesystem::path& contentDir, const std::string& path) {
    std::ifstream in(contentDir / path, std::ios::binary);
    if (!in) throw ContentError(path, "", "the file does not exist or cannot be read");
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".ogg") return DecodeOgg(bytes, path);
    if (extension == ".wav") return DecodeWav(bytes, path);
    throw ContentError(path, "", "not a sound file the game reads; use .wav (16-bit PCM) or .ogg (Vorbis)");
}

void RegisterAudioAssetLoaders(AssetDatabase& db) {
    db.RegisterLoader<AudioClip>([](AssetDatabase& assets, const std::string& path) {
        if (!assets.late().Pending(path)) return ReadAudioFile(assets.contentDir(), path);
        // On its way: a silent stand-in now, the sound itself in the same clip when the file arrives.
        auto clip = AudioClip::Pending(path);
        assets.late().onArrived.push_back([clip](AssetDatabase& db, const std::string& arrived) {
            if (arrived == clip->path()) clip->Arrive(std::move(*ReadAudioFile(db.contentDir(), arrived)));
        });
        return clip;
    });
}

}  // namespace platform
