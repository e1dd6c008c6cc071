// WAV and Ogg Vorbis decoding and the AudioClip asset loader.
#include "platform/audio/AudioClip.h"

#include <array>
#include <cctype>
#include <cstring>
#include <limits>

#include "platform/content/Assets.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLimits.h"
#include "platform/core/Log.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

namespace platform {
namespace {

// Turns WAV and Ogg Vorbis bytes into AudioClip objects and refuses broken files with a
// ContentError. A WAV is unpacked to 16-bit samples at once, while an Ogg is only opened for its
// format and length and keeps its compressed bytes until samples() is first called. ReadAudioFile
// picks the decoder by extension. The loader registered at the end either calls it directly or
// hands out a silent clip that Arrive fills later. CheckOggDecodes is the slower test that walks
// the pages and decodes the whole stream.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Little-endian, from any alignment: 44 AC 00 00 gives 0xAC44, which is 44100. Each byte is
// widened before its shift, because a top byte of 0x80 or more does not fit a signed int shifted
// by 24.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Callers use pointers and divisors straight after a failed test would have called this, so it
// must never return.
[[noreturn]] void Fail(const std::string& path, const std::string& problem) { throw ContentError(path, "", problem); }

constexpr uint16_t kFormatPcm = 1;
// With this tag the real format stands in the chunk's sub-format field, which DecodeWav then
// reads.
constexpr uint16_t kFormatExtensible = 0xFFFE;

// The rates and lengths the mixer plays: a rate outside or a sound that long is a damaged or wrong file.
constexpr uint32_t kMinRate = 8000, kMaxRate = 96000;
constexpr double kMaxSeconds = 600;

// Frames are counted per channel. The rate is tested first, so the divisions below never divide by
// zero.
void CheckRateAndLength(const std::string& path, uint32_t rate, uint64_t frames) {
    if (rate < kMinRate || rate > kMaxRate)
        Fail(path, "a sample rate of " + std::to_string(rate) + " Hz; sounds play at " + std::to_string(kMinRate) +
                       " to " + std::to_string(kMaxRate) + " Hz");
    if (frames == 0) Fail(path, "the file holds no sound");
    // Divided as doubles so that a fraction of a second counts: at 44100 Hz, 26460000 frames are
    // exactly 600 s and pass, and one more frame fails.
    if (static_cast<double>(frames) / rate > kMaxSeconds)
        Fail(path, "a sound of " + std::to_string(frames / rate) + " s; sounds are at most " +
                       std::to_string(static_cast<int>(kMaxSeconds)) + " s long");
}

// The CRC of Ogg pages (polynomial 0x04C11DB7, not reflected, no final inversion).
uint32_t OggCrc(uint32_t c, const uint8_t* data, size_t size) {
    // Built once, on the first call: entry n is the CRC effect of a top byte n.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n << 24;
            // A bit shifted out of the top folds the polynomial in. For n = 1, seven shifts reach
            // 0x80000000 and the eighth gives 0x04C11DB7.
            for (int k = 0; k < 8; ++k) c = c & 0x80000000u ? (c << 1) ^ 0x04C11DB7u : c << 1;
            t[n] = c;
        }
        return t;
    }();
    // The running value comes in as c and goes out again, so a checksum can be continued over
    // separate pieces.
    for (size_t i = 0; i < size; ++i) c = (c << 8) ^ table[((c >> 24) ^ data[i]) & 0xFF];
    return c;
}

// stb_vorbis trusts the container: it checks no page's CRC and plays a stream cut short as far as it goes. So
// the pages are walked first: each whole and matching its CRC, one stream in sequence, ending in its last page.
void CheckOggPages(std::span<const uint8_t> bytes, const std::string& path) {
    size_t at = 0;
    uint32_t serial = 0, expected = 0;
    // Each turn begins with at on a page boundary. The size tests below keep at within the file,
    // so the subtraction cannot wrap.
    for (;;) {
        const size_t left = bytes.size() - at;
        // The fixed header is 27 bytes, and its last byte is the segment count read below.
        if (left < 27) Fail(path, "cut short in the middle of a page");
        if (std::memcmp(bytes.data() + at, "OggS", 4) != 0 || bytes[at + 4] != 0)
            Fail(path, "damaged: no Ogg page begins at byte " + std::to_string(at));
        const uint8_t* page = bytes.data() + at;
        const size_t segments = page[26];
        if (left < 27 + segments) Fail(path, "cut short in the middle of a page");
        // The segment table holds one length byte per segment. Lengths 255, 255 and 10 make a body
        // of 520 and a page of 27 + 3 + 520 = 550 bytes.
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += page[27 + i];
        const size_t size = 27 + segments + body;
        if (left < size) Fail(path, "cut short in the middle of a page");
        // The CRC is taken with its own four bytes as zeros.
        static constexpr uint8_t kZeros[4] = {};
        // The three pieces are bytes 0 to 21, four zeros in place of the stored CRC, and byte 26
        // to the page's end.
        const uint32_t crc = OggCrc(OggCrc(OggCrc(0, page, 22), kZeros, 4), page + 26, size - 26);
        if (crc != ReadU32(page + 22)) Fail(path, "damaged: the page at byte " + std::to_string(at) + " fails its CRC");
        const uint32_t pageSerial = ReadU32(page + 14), sequence = ReadU32(page + 18);
        // The first page sets the serial that later pages must repeat. Its sequence number must be
        // 0, since expected starts there.
        if (at == 0) serial = pageSerial;
        if (pageSerial != serial || sequence != expected)
            Fail(path, "the page at byte " + std::to_string(at) + " is out of sequence (a page is missing)");
        ++expected;
        at += size;
        if (page[5] & 4) {  // the stream's last page
            if (at != bytes.size()) Fail(path, "bytes follow the stream's last page");
            return;
        }
        // Catches a file cut exactly between two pages, where every page present is whole and
        // passes its CRC.
        if (at == bytes.size()) Fail(path, "cut short: the stream has no last page");
    }
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here. name_
// must therefore be declared before path_, channels_ before frames_, and frames_ before samples_,
// or they read moved-from or unset values. The floor of 1 on channels keeps the division valid.
AudioClip::AudioClip(std::string path, int channels, int sampleRate, std::vector<int16_t> samples)
    : name_(std::filesystem::path(path).stem().string()),
      path_(std::move(path)),
      channels_(channels < 1 ? 1 : channels),
      sampleRate_(sampleRate < 1 ? 1 : sampleRate),
      frames_(static_cast<int64_t>(samples.size()) / channels_),
      samples_(std::move(samples)) {}

// The frame count is the stream's stated length, since nothing is decoded yet. A non-empty vorbis_
// is what marks the clip as undecoded.
AudioClip::AudioClip(std::string path, int channels, int sampleRate, int64_t frames, std::vector<uint8_t> vorbis)
    : name_(std::filesystem::path(path).stem().string()),
      path_(std::move(path)),
      channels_(channels < 1 ? 1 : channels),
      sampleRate_(sampleRate < 1 ? 1 : sampleRate),
      frames_(frames),
      vorbis_(std::move(vorbis)) {}

// The first call on an Ogg clip decodes it all and keeps the result, and later calls return it at
// once. That call changes the clip although the method is const, so it must not overlap use from
// another thread.
const std::vector<int16_t>& AudioClip::samples() const {
    if (vorbis_.empty()) return samples_;
    int error = 0;
    stb_vorbis* stream = stb_vorbis_open_memory(vorbis_.data(), static_cast<int>(vorbis_.size()), &error, nullptr);
    if (stream) {
        samples_.reserve(static_cast<size_t>(frames_) * static_cast<size_t>(channels_));
        std::vector<short> block(4096 * static_cast<size_t>(channels_));
        for (;;) {
            // The size passed in counts single values, but the result counts frames per channel.
            // 1024 stereo frames are therefore 2048 values to append.
            const int got = stb_vorbis_get_samples_short_interleaved(stream, channels_, block.data(),
                                                                     static_cast<int>(block.size()));
            if (got <= 0) break;
            samples_.insert(samples_.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(got) * channels_);
        }
        stb_vorbis_close(stream);
    }
    // A stream cut short plays what decoded; its length follows, so a loop wraps where the sound ends.
    if (static_cast<int64_t>(samples_.size()) / channels_ != frames_) {
        // A stream that did not open also ends here, with no samples and a length of 0.
        Log::Error("audio: '" + path_ + "' decodes to " + std::to_string(samples_.size() / channels_) + " of its " +
                   std::to_string(frames_) + " frames");
        frames_ = static_cast<int64_t>(samples_.size()) / channels_;
    }
    // Swapping with an empty vector releases the memory, which clear() need not do. It also makes
    // the test at the top pass from now on, so a failed decode is not tried again.
    std::vector<uint8_t>().swap(vorbis_);
    return samples_;
}

// Walks the chunks to the first data chunk, noting the format on the way, and judges what it found
// only after the walk.
std::shared_ptr<AudioClip> DecodeWav(std::span<const uint8_t> bytes, const std::string& path) {
    auto fail = [&path](const std::string& problem) { Fail(path, problem); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        fail("not a WAV file (no RIFF/WAVE header)");

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    uint32_t statedSize = 0;
    bool cutShort = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = ReadU32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below lie in the first 16 bytes of the chunk body.
            if (size < 16 || size > available) fail("the WAV format chunk is cut short");
            format = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            rate = ReadU32(chunk + 12);
            bits = ReadU16(chunk + 22);
            if (format == kFormatExtensible && size >= 40) format = ReadU16(chunk + 8 + 24);  // the sub-format
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            // A writer that streams leaves 0 or 0xFFFFFFFF and never patches it: take what is there. Any other
            // size past the end is a file cut short.
            const bool unpatched = size == 0 || size == 0xFFFFFFFFu;
            cutShort = !unpatched && size > available;
            // With 100 bytes stated and 60 present, this is 60 and cutShort is set; with 0 stated,
            // it is 60 and the file is accepted.
            dataSize = unpatched || cutShort ? available : size;
            statedSize = size;
            // Nothing after the data is read, so the format chunk has to come before it.
            break;
        }
        // A chunk of 5 bytes takes 6, so the next header starts at body + 6.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    // Tested before the format's values, which would still be zeros and give a misleading message.
    if (!haveFormat) fail("the WAV file has no format chunk");
    if (format != kFormatPcm) fail("the WAV file is not PCM (format " + std::to_string(format) + "); use 16-bit PCM");
    if (bits != 16) fail("the WAV file has " + std::to_string(bits) + "-bit samples; use 16-bit PCM");
    if (channels != 1 && channels != 2)
        fail("the WAV file has " + std::to_string(channels) + " channels; use mono or stereo");
    if (!data) fail("the WAV file has no data chunk");
    if (cutShort)
        fail("cut short: its data chunk holds " + std::to_string(dataSize) + " of its " + std::to_string(statedSize) +
             " bytes");

    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    CheckRateAndLength(path, rate, dataSize / frameBytes);
    // Whole frames only: 10 data bytes in stereo are 2 frames, so 4 samples, and the last 2 bytes
    // are dropped.
    const size_t count = (dataSize / frameBytes) * channels;
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(ReadU16(data + 2 * i));
    return std::make_shared<AudioClip>(path, channels, static_cast<int>(rate), std::move(samples));
}

// Opens the stream only to read its header and length, so damage further in can pass here and show
// up when samples() decodes.
std::shared_ptr<AudioClip> DecodeOgg(std::span<const uint8_t> bytes, const std::string& path) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) Fail(path, "not an Ogg file (no OggS header)");
    if (bytes.size() > ContentLimits::kMediaFileBytes) Fail(path, "the file is larger than a sound may be");
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!vorbis)
        Fail(path, "not a Vorbis stream the decoder can read (stb_vorbis error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);
    const unsigned frames = stb_vorbis_stream_length_in_samples(vorbis);
    if (channels != 1 && channels != 2) {
        // Fail throws, so the decoder has to be closed first or it would leak. The close further
        // down precedes CheckRateAndLength for the same reason.
        stb_vorbis_close(vorbis);
        Fail(path, "the Ogg file has " + std::to_string(channels) + " channels; use mono or stereo");
    }
    stb_vorbis_close(vorbis);
    CheckRateAndLength(path, static_cast<uint32_t>(rate), frames);
    // The bytes are copied because the span belongs to the caller, while the clip decodes from
    // them later.
    return std::make_shared<AudioClip>(path, channels, rate, static_cast<int64_t>(frames),
                                       std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void CheckOggDecodes(std::span<const uint8_t> bytes, const std::string& path) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) Fail(path, "not an Ogg file (no OggS header)");
    // Runs before the decoder sees the stream, so a damaged page is reported by its byte position.
    CheckOggPages(bytes, path);
    // Serves for its format and length checks, and for the stated frame count compared at the end.
    const auto clip = DecodeOgg(bytes, path);
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!vorbis)
        Fail(path, "not a Vorbis stream the decoder can read (stb_vorbis error " + std::to_string(error) + ")");
    int64_t decoded = 0;
    std::vector<short> block(4096 * static_cast<size_t>(clip->channels()));
    // Each block overwrites the last, as only the number of frames matters.
    for (int got; (got = stb_vorbis_get_samples_short_interleaved(vorbis, clip->channels(), block.data(),
                                                                  static_cast<int>(block.size()))) > 0;)
        decoded += got;
    stb_vorbis_close(vorbis);
    if (decoded != clip->frames())
        Fail(path, "damaged: it decodes to " + std::to_string(decoded) + " of its " + std::to_string(clip->frames()) +
                       " frames");
}

// With no samples the clip has 0 frames, so the mono 44100 Hz format only fills the fields.
std::shared_ptr<AudioClip> AudioClip::Pending(std::string path) {
    auto clip = std::make_shared<AudioClip>(std::move(path), 1, 44100, std::vector<int16_t>{});
    clip->pending_ = true;
    return clip;
}

// Replaces the contents in place, so everyone already holding the shared clip gets the sound. The
// path is saved first because the assignment overwrites it.
void AudioClip::Arrive(AudioClip&& decoded) {
    const std::string path = path_;
    *this = std::move(decoded);
    path_ = path;
    pending_ = false;
}

std::shared_ptr<AudioClip> ReadAudioFile(const std::filesystem::path& contentDir, const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadBoundedFile(contentDir / path, ContentLimits::kMediaFileBytes, bytes, error))
        throw ContentError(path, "", error);
    std::string extension = std::filesystem::path(path).extension().string();
    // Lets .WAV and .Ogg through as well. The cast is needed because tolower is undefined for
    // negative char values.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".ogg") return DecodeOgg(bytes, path);
    if (extension == ".wav") return DecodeWav(bytes, path);
    throw ContentError(path, "", "not a sound file the game reads; use .wav (16-bit PCM) or .ogg (Vorbis)");
}

void RegisterAudioAssetLoaders(AssetDatabase& db) {
    db.RegisterLoader<AudioClip>([](AssetDatabase& assets, const std::string& path) {
        if (!assets.late().Pending(path)) {
            assets.CheckFile(path);  // the media check, where one is set: a stream is then decoded once through
            return ReadAudioFile(assets.contentDir(), path);
        }
        // On its way: a silent stand-in now, the sound itself in the same clip when the file arrives.
        auto clip = AudioClip::Pending(path);
        // Each arrival is announced by path to the handlers, so this one must compare it with its
        // own. Holding the shared pointer keeps the clip alive until then, and a broken file
        // throws from here.
        assets.late().onArrived.push_back([clip](AssetDatabase& db, const std::string& arrived) {
            if (arrived == clip->path()) clip->Arrive(std::move(*ReadAudioFile(db.contentDir(), arrived)));
        });
        return clip;
    });
}

}  // namespace platform
