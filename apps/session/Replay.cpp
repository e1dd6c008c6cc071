// The replay's binary form and its text, read with a bound on every length, count and value. The layout, all
// integers varints (zigzag for signed values) unless a size is given:
//   format | content (8 bytes) | flags (1: cold start) | build index |
//   cold start: seed; otherwise: generator (16 bytes), clock time (8-byte double), frame count, time scale
//   (4-byte float) | stored values: count, then (entry - previous entry - 1, value) | frames |
//   inputs: count, then ((frame - previous frame) << 5 | code) with code 0-7 a swipe between frames in that
//   direction, 8-15 a swipe in the next frame's input phase, 16 a tap (the control follows), 17 pause, 18 resume
#include "Replay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "game/GameTypes.h"
#include "platform/app/App.h"

namespace session {
namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// This is 64-bit FNV-1a: xor first, then multiply. The cast to unsigned char matters because a
// signed char above 0x7f would be sign-extended and change the upper bits, giving other
// fingerprints on other platforms.
void Fnv(uint64_t& h, const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= kFnvPrime;
    }
}

// A character's position is its six-bit value, and FromBase64Url searches the same table, so the
// order is part of the format. '-' and '_' replace '+' and '/', which have meanings of their own
// in a URL.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes become four characters, and a tail of one or two bytes becomes two or three, without
// '=' padding. The bytes 1 and 2 give n = 0x010200, whose first three groups are 0, 16 and 8:
// "AQI".
std::string Base64Url(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t a = bytes[i], b = i + 1 < bytes.size() ? bytes[i + 1] : 0,
                       c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t n = a << 16 | b << 8 | c;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        if (i + 1 < bytes.size()) out += kAlphabet[n >> 6 & 63];
        if (i + 2 < bytes.size()) out += kAlphabet[n & 63];
    }
    return out;
}

std::optional<std::vector<uint8_t>> FromBase64Url(std::string_view text) {
    // A single character left over carries six bits, too few for a byte, so no encoded text has
    // this length.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (char ch : text) {
        const char* at = std::strchr(kAlphabet, ch);
        // strchr also finds the terminator of the table, so a zero character in the text would
        // otherwise count as index 64.
        if (ch == '\0' || !at) return std::nullopt;
        bits = bits << 6 | static_cast<uint32_t>(at - kAlphabet);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
            bits &= (1u << count) - 1;
        }
    }
    // Without this check "AQJ" would decode to the same bytes as "AQI", and one replay would have
    // several texts.
    if (bits != 0) return std::nullopt;  // the unused low bits of the last character are zero
    return out;
}

class Writer {
public:
    // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
    // 0x02.
    void Varint(uint64_t v) {
        while (v >= 0x80) {
            bytes.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        bytes.push_back(static_cast<uint8_t>(v));
    }
    // Zigzag puts the sign in the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and small negative
    // values stay one byte long. The right shift gives all ones for a negative value and zero
    // otherwise.
    void Signed(int64_t v) { Varint(static_cast<uint64_t>(v) << 1 ^ static_cast<uint64_t>(v >> 63)); }
    // Lowest byte first whatever the host's byte order. Used where the bits are spread over the
    // whole width, as in a hash or a floating-point number, and a varint would often be longer.
    void Fixed(uint64_t v, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> bytes;
};

// Reads the binary form; every read checks what is left, and a failure is kept as the first reason.
class Reader {
public:
    // Only a reference is kept, so the bytes must outlive the reader.
    explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint64_t Varint(uint64_t max, const char* what) {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= bytes_.size()) return Fail(what, "is cut short");
            const uint8_t b = bytes_[at_++];
            // The tenth byte has room for bit 63 alone; anything above 1 would lose bits in the
            // shift or ask for an eleventh byte.
            if (shift == 63 && b > 1) return Fail(what, "is too large");
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) {
                if (v > max) return Fail(what, "is out of range");
                return v;
            }
        }
        return Fail(what, "is too long");
    }
    // Undoes the zigzag: z = 3 gives 1 ^ -1 = -2. The range is tested only after a good read, and
    // a failure yields 0.
    int64_t Signed(int64_t min, int64_t max, const char* what) {
        const uint64_t z = Varint(UINT64_MAX, what);
        const int64_t v = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
        if (ok() && (v < min || v > max)) Fail(what, "is out of range");
        return ok() ? v : 0;
    }
    uint64_t Fixed(int size, const char* what) {
        // at_ never passes the size, so the subtraction cannot wrap.
        if (bytes_.size() - at_ < static_cast<size_t>(size)) return Fail(what, "is cut short");
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(bytes_[at_++]) << (8 * i);
        return v;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Moving to the end makes each later read fail as well, while the first reason is kept.
    // Callers can therefore read several fields in a row and test ok() once, as long as they do
    // not act on the zeros in between.
    uint64_t Fail(const char* what, const char* problem) {
        if (error_.empty()) error_ = std::string(what) + " " + problem;
        at_ = bytes_.size();
        return 0;
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
    std::string error_;
};

constexpr int kSwipeCodes = 8;
// A code shares its varint with the frame difference and has five bits, so kCodes may not pass 32.
// The numbers are stored in replays: changing one changes the meaning of those already made.
enum Code : uint32_t { kTap = 16, kPause = 17, kResume = 18, kCodes = 19 };

ReplayRefusal Damaged(const std::string& why) {
    return {ReplayRefusal::Reason::Damaged, "this replay is damaged and cannot be played (" + why + ")"};
}

}  // namespace

// Seed, generator and clock are all compared whatever coldStart says, though the encoded form
// holds only the half in use. Leftover values in the other half can make a replay differ from its
// decoded copy.
bool Replay::operator==(const Replay& o) const {
    auto same = [](const platform::RandomGenerator::State& a, const platform::RandomGenerator::State& b) {
        return a.words[0] == b.words[0] && a.words[1] == b.words[1];
    };
    return content == o.content && buildIndex == o.buildIndex && coldStart == o.coldStart && seed == o.seed &&
           same(random, o.random) && clock.time == o.clock.time && clock.frameCount == o.clock.frameCount &&
           clock.timeScale == o.clock.timeScale && store == o.store && frames == o.frames && inputs == o.inputs;
}

// Hashes the relative path and the bytes of each .json file. A folder that cannot be opened
// contributes no files, and the result is then the bare starting value.
uint64_t ContentFingerprint(const std::filesystem::path& contentDir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(contentDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    // Directory iteration has no fixed order, and the hash depends on order.
    std::sort(files.begin(), files.end());
    uint64_t h = kFnvOffset;
    for (const auto& file : files) {
        // A relative path with forward slashes gives the same hash wherever the content lies and
        // on any platform's separator.
        const std::string relative = std::filesystem::relative(file, contentDir, ec).generic_string();
        // The authoring scripts' folders are no game's content, and no host ships them (tools/web/pack.mjs).
        if (("/" + relative).find("/tools/") != std::string::npos ||
            ("/" + relative).find("/__pycache__/") != std::string::npos)
            continue;
        // The extra byte is the string's terminator. It separates the path from the data, as the
        // zero after the data marks the file's end; without them, moving a character from one to
        // the other could leave the hash the same.
        Fnv(h, relative.data(), relative.size() + 1);
        std::ifstream in(file, std::ios::binary);
        // The last block is usually short: read then reports failure, but gcount still holds the
        // bytes that came, so they are hashed before the loop ends.
        char buffer[4096];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) Fnv(h, buffer, static_cast<size_t>(in.gcount()));
        Fnv(h, "", 1);
    }
    return h;
}

// Works once per content folder and process, as it boots a whole app; the normalised absolute path
// lets different spellings share one entry. Content edited after the first call is not noticed.
const ReplayBase& ReplayBase::For(const std::filesystem::path& contentDir) {
    static std::map<std::string, std::unique_ptr<ReplayBase>> bases;
    auto& base = bases[std::filesystem::absolute(contentDir).lexically_normal().string()];
    if (base) return *base;
    base = std::make_unique<ReplayBase>();
    base->content = ContentFingerprint(contentDir);
    // The store of a fresh app once its first match scene has started: every key a match reads, as authored.
    platform::App* running = platform::App::CurrentOrNull();
    {
        platform::AppOptions options;
        options.contentDir = contentDir;
        options.registerTypes = Torvane::RegisterGameTypes;
        options.registerAssetLoaders = Torvane::RegisterGameAssetLoaders;
        platform::App fresh(std::move(options));
        fresh.Boot();
        // The position in this list is what a replay stores in place of a key, so its order must
        // be the same when recording and playing.
        base->baseline = fresh.store().Entries();
    }
    // Runs after the inner scope has destroyed the fresh app, so the caller's app is current again
    // on return.
    if (running) running->MakeCurrent();
    return *base;
}

// Walks both lists once, side by side. With baseline a=1, b=2, c=3 and entries a=1, c=5 the result
// is the single pair (2, 5). Keys that are missing, unknown or of another type are left out. The
// result ascends by entry, which EncodeReplay and WriteStoredValues both need.
std::vector<ReplayStoredValue> StoredDifferences(const std::vector<platform::SaveEntry>& entries,
                                                 const ReplayBase& base) {
    std::vector<ReplayStoredValue> values;
    // Both lists are in the byte order of their keys.
    size_t e = 0;
    for (size_t b = 0; b < base.baseline.size(); ++b) {
        const platform::SaveEntry& want = base.baseline[b];
        while (e < entries.size() && entries[e].key < want.key) ++e;
        if (e < entries.size() && entries[e].key == want.key && entries[e].type == want.type &&
            entries[e].value != want.value)
            values.push_back({static_cast<uint32_t>(b), entries[e].value});
    }
    return values;
}

// Writes every baseline key, not just the differences, so values left from earlier play cannot
// leak into the replay. Keys outside the baseline stay as they are.
void WriteStoredValues(const std::vector<ReplayStoredValue>& values, const ReplayBase& base,
                       platform::SaveStore& store) {
    size_t v = 0;
    for (size_t b = 0; b < base.baseline.size(); ++b) {
        const platform::SaveEntry& entry = base.baseline[b];
        int32_t value = entry.value;
        // v moves on only at a match, so values must ascend by entry without duplicates; one out
        // of order would hold back all that follow.
        if (v < values.size() && values[v].entry == b) value = values[v++].value;
        if (entry.type == "int")
            store.SaveInt(entry.key, value);
        else if (entry.type == "bool")
            store.SaveBool(entry.key, value != 0);
        else
            store.SaveEnum(entry.key, entry.type, value);
    }
}

// Returns the last line that is not blank, or an empty string if there is none; why is set only
// when nullopt is returned.
std::optional<std::string> ReadReplayFile(const std::filesystem::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot read the replay '" + file.string() + "'";
        return std::nullopt;
    }
    constexpr size_t kMaxFile = 64 * kMaxReplayText;  // a ring of replays with room to spare
    // One byte more than allowed is enough to detect an oversized file without reading it all.
    std::string text(kMaxFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFile) {
        why = "'" + file.string() + "' is far longer than a replay: it is not one";
        return std::nullopt;
    }
    size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return std::string();
    // For "aaa\nbbb\n\n" end is 6 and the newline before it is at 3, so the result is the three
    // characters from 4: "bbb".
    const size_t start = text.find_last_of('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// The exact mirror of DecodeReplay: a change to the order or width of a field must be made in
// both, with a new kReplayFormat. Limits are not checked here; stored entries must ascend strictly
// and input frames must not go back, or the unsigned differences wrap to huge numbers.
std::string EncodeReplay(const Replay& r) {
    Writer w;
    w.Varint(kReplayFormat);
    w.Fixed(r.content, 8);
    w.Varint(r.coldStart ? 1 : 0);
    w.Varint(static_cast<uint64_t>(r.buildIndex));
    if (r.coldStart) {
        w.Varint(r.seed);
    } else {
        w.Fixed(r.random.words[0], 8);
        w.Fixed(r.random.words[1], 8);
        uint64_t time = 0;
        // Copies the bit pattern, so the time comes back exactly, without the rounding of a
        // decimal text.
        std::memcpy(&time, &r.clock.time, sizeof time);
        w.Fixed(time, 8);
        w.Varint(static_cast<uint64_t>(r.clock.frameCount));
        uint32_t scale = 0;
        std::memcpy(&scale, &r.clock.timeScale, sizeof scale);
        w.Fixed(scale, 4);
    }
    w.Varint(r.store.size());
    // Starting at -1 makes the first gap the entry itself: entries 0, 1 and 5 are written as 0, 0
    // and 3.
    int64_t previous = -1;
    for (const ReplayStoredValue& s : r.store) {
        w.Varint(static_cast<uint64_t>(static_cast<int64_t>(s.entry) - previous - 1));
        w.Signed(s.value);
        previous = s.entry;
    }
    w.Varint(static_cast<uint64_t>(r.frames));
    w.Varint(r.inputs.size());
    int64_t frame = 0;
    for (const ReplayInput& in : r.inputs) {
        uint32_t code = 0;
        switch (in.kind) {
            case ReplayInput::Kind::Swipe:
                code = in.direction;
                break;
            case ReplayInput::Kind::FrameSwipe:
                code = kSwipeCodes + in.direction;
                break;
            case ReplayInput::Kind::Tap:
                code = kTap;
                break;
            case ReplayInput::Kind::Pause:
                code = kPause;
                break;
            case ReplayInput::Kind::Resume:
                code = kResume;
                break;
        }
        // A tap at frame 100 after an input at frame 40 gives 60 << 5 | 16 = 1936, which fits two
        // bytes.
        w.Varint(static_cast<uint64_t>(in.frame - frame) << 5 | code);
        if (in.kind == ReplayInput::Kind::Tap) w.Varint(in.control);
        frame = in.frame;
    }
    return Base64Url(w.bytes);
}

// Checks go from the outside in: the format decides how the rest is read, and the content decides
// what the stored entries refer to, so both are settled before anything that depends on them.
std::variant<Replay, ReplayRefusal> DecodeReplay(std::string_view text, const ReplayBase& base) {
    if (text.size() > kMaxReplayText) return Damaged("it is longer than any replay");
    // Accepts a whole link as well as the bare text: the marker's eight characters and all before
    // them go, then whatever follows an '&'.
    if (const size_t at = text.rfind("#replay="); at != std::string_view::npos) text.remove_prefix(at + 8);
    if (const size_t amp = text.find('&'); amp != std::string_view::npos) text = text.substr(0, amp);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return Damaged("it is empty");
    const auto bytes = FromBase64Url(text);
    if (!bytes) return Damaged("it holds characters a replay does not");
    Reader in(*bytes);
    Replay r;
    // The limit is far above kReplayFormat on purpose, so another format gets its own message and
    // is not called damaged.
    const uint64_t format = in.Varint(UINT32_MAX, "the format");
    if (!in.ok()) return Damaged(in.error());
    if (format != kReplayFormat)
        return ReplayRefusal{ReplayRefusal::Reason::OtherFormat,
                             "this replay was made by another version of the game (replay format " +
                                 std::to_string(format) + "; this one plays format " + std::to_string(kReplayFormat) +
                                 "), so it cannot be played here"};
    r.content = in.Fixed(8, "the content fingerprint");
    // Without the ok() test a replay cut short here would read as fingerprint 0 and be refused for
    // other content.
    if (in.ok() && r.content != base.content)
        return ReplayRefusal{ReplayRefusal::Reason::OtherContent,
                             "this replay was recorded with other game content than this game's, so it cannot be "
                             "played here"};
    const uint64_t flags = in.Varint(1, "the flags");
    r.coldStart = flags & 1;
    r.buildIndex = static_cast<int>(in.Varint(255, "the scene"));
    if (r.coldStart) {
        r.seed = in.Varint(UINT64_MAX, "the seed");
    } else {
        r.random.words[0] = in.Fixed(8, "the generator");
        r.random.words[1] = in.Fixed(8, "the generator");
        const uint64_t time = in.Fixed(8, "the clock");
        std::memcpy(&r.clock.time, &time, sizeof time);
        r.clock.frameCount = static_cast<int64_t>(in.Varint(1ull << 40, "the clock's frame count"));
        const uint32_t scale = static_cast<uint32_t>(in.Fixed(4, "the time scale"));
        std::memcpy(&r.clock.timeScale, &scale, sizeof scale);
        // Eight arbitrary bytes can form a NaN, an infinity or a negative time, so the values are
        // tested after the copy.
        if (in.ok() && (!std::isfinite(r.clock.time) || r.clock.time < 0 || r.clock.time > 1e12 ||
                        !std::isfinite(r.clock.timeScale) || r.clock.timeScale < 0 || r.clock.timeScale > 100))
            in.Fail("the clock", "is out of range");
    }
    const uint64_t stored = in.Varint(base.baseline.size(), "the number of stored values");
    int64_t entry = -1;
    for (uint64_t i = 0; in.ok() && i < stored; ++i) {
        // Adds back the 1 that the encoder took off, so entries ascend strictly and no key comes
        // twice.
        entry += 1 + static_cast<int64_t>(in.Varint(base.baseline.size(), "a stored value's key"));
        if (entry >= static_cast<int64_t>(base.baseline.size())) in.Fail("a stored value's key", "is out of range");
        const int32_t value = static_cast<int32_t>(in.Signed(INT32_MIN, INT32_MAX, "a stored value"));
        // An entry that just failed is still added, but the loop then stops and the final check
        // discards the whole replay.
        r.store.push_back({static_cast<uint32_t>(entry), value});
    }
    r.frames = static_cast<int64_t>(in.Varint(kMaxReplayFrames, "the match's length"));
    const uint64_t inputs = in.Varint(kMaxReplayInputs, "the number of inputs");
    int64_t frame = 0;
    for (uint64_t i = 0; in.ok() && i < inputs; ++i) {
        // The 31 leaves room for any five-bit code above the largest frame difference; codes of no
        // known kind are caught below.
        const uint64_t word = in.Varint(static_cast<uint64_t>(kMaxReplayFrames) << 5 | 31, "an input");
        const uint32_t code = static_cast<uint32_t>(word & 31);
        frame += static_cast<int64_t>(word >> 5);
        if (code >= kCodes) in.Fail("an input", "is of no known kind");
        // The running sum is checked at each input, so it cannot grow past the limits; an input on
        // frame r.frames itself is allowed.
        if (frame > r.frames) in.Fail("an input", "comes after the match's end");
        ReplayInput input;
        input.frame = frame;
        if (code < 2 * kSwipeCodes) {
            input.kind = code < kSwipeCodes ? ReplayInput::Kind::Swipe : ReplayInput::Kind::FrameSwipe;
            // Code 11 is a FrameSwipe in direction 3, the reverse of adding kSwipeCodes.
            input.direction = static_cast<uint8_t>(code % kSwipeCodes);
        } else if (code == kTap) {
            input.kind = ReplayInput::Kind::Tap;
            input.control = static_cast<uint32_t>(in.Varint(kMaxReplayControls - 1, "a tap's control"));
        } else {
            input.kind = code == kPause ? ReplayInput::Kind::Pause : ReplayInput::Kind::Resume;
        }
        r.inputs.push_back(input);
    }
    // Bytes left over mean the counts and the data disagree, so the replay is refused even though
    // each field was readable.
    if (in.ok() && !in.AtEnd()) in.Fail("its end", "has bytes after the last input");
    if (!in.ok()) return Damaged(in.error());
    return r;
}

}  // namespace session
