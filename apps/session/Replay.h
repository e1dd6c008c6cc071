// A replay: one match kept as its inputs, from the moment its scene is built to the end of its game over. It
// holds the format's version, a fingerprint of the content, the shared generator and the clock as the scene
// was built, the stored values the match read, and every input with its frame; playing the inputs rebuilds
// everything else. Its text form is a compact binary (varints, frame deltas) in base64url, short enough for a
// link. A replay is untrusted input: it is parsed with a bound on every length and count, and holds nothing but
// inputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/save/SaveStore.h"

namespace session {

inline constexpr uint32_t kReplayFormat = 1;

// One input of a match, at the frame it came: the frames stepped since the match scene was built.
struct ReplayInput {
    enum class Kind : uint8_t {
        Swipe,       // a swipe given between frames (a script's, a bot's)
        FrameSwipe,  // a swipe recognised in the input phase of the next frame (a finger's, a key's)
        Tap,         // a tap on a control
        Pause,       // the app went to the background
        Resume,      // and came back
    };
    int64_t frame = 0;
    Kind kind = Kind::Swipe;
    uint8_t direction = 0;  // swipes: a platform::SwipeDirection
    uint32_t control = 0;   // taps: the control's place among the world's controls (ControlsOf)
    bool operator==(const ReplayInput&) const = default;
};

// A stored value the match read that differs from what a fresh store gives: the entry's place in the
// baseline (ReplayBase) and its value.
struct ReplayStoredValue {
    uint32_t entry = 0;
    int32_t value = 0;
    bool operator==(const ReplayStoredValue&) const = default;
};

struct Replay {
    uint64_t content = 0;    // the fingerprint of the content it was recorded with
    int buildIndex = 1;      // the match's scene
    bool coldStart = false;  // the scene was the first its app built: the replay boots as that app did
    uint64_t seed = 0;       // cold start: the shared generator's seed
    platform::RandomGenerator::State random{};  // otherwise: the generator as the scene was built
    platform::Clock::State clock{};             // and the clock
    std::vector<ReplayStoredValue> store;       // in the baseline's order
    int64_t frames = 0;                         // how many frames the match ran
    std::vector<ReplayInput> inputs;            // by frame, in the order they came
    bool operator==(const Replay&) const;
};

// What a replay is read against: the content's fingerprint and the store a fresh app has once its first match
// scene has started (every key the match reads, with the authored value), by key.
struct ReplayBase {
    uint64_t content = 0;
    std::vector<platform::SaveEntry> baseline;

    // For a content folder: made once per process and folder (it boots the game once, headless and silent).
    static const ReplayBase& For(const std::filesystem::path& contentDir);
};

// A fingerprint of what in a content folder decides how the game plays: every JSON file (by path and bytes) but
// the authoring scripts' (tools/). Media (models, sounds, images) only show: a page may bring them later.
uint64_t ContentFingerprint(const std::filesystem::path& contentDir);

// The stored values of `entries` (a store's) that differ from the baseline; entries of other keys or types read
// as the baseline's, as the game reads them.
std::vector<ReplayStoredValue> StoredDifferences(const std::vector<platform::SaveEntry>& entries,
                                                 const ReplayBase& base);
// Writes the baseline with the replay's differences into `store`.
void WriteStoredValues(const std::vector<ReplayStoredValue>& values, const ReplayBase& base,
                       platform::SaveStore& store);

// The text form: base64url without padding.
std::string EncodeReplay(const Replay& replay);

// Why a text is not a replay that plays here; `message` is one plain line for the viewer.
struct ReplayRefusal {
    enum class Reason { Damaged, OtherFormat, OtherContent } reason;
    std::string message;
};

// Reads a replay's text: its code alone, or a link or line that ends with "#replay=CODE" (blanks around it are
// ignored). Refuses a damaged text, another format's and another content's.
std::variant<Replay, ReplayRefusal> DecodeReplay(std::string_view text, const ReplayBase& base);

// The replay a file holds: its text, or the last non-blank line of a file of several (the ring of recent
// matches, newest last). nullopt with the reason when the file cannot be read or is far longer than replays are.
std::optional<std::string> ReadReplayFile(const std::filesystem::path& file, std::string& why);

// The bounds a replay must keep.
inline constexpr size_t kMaxReplayText = 16 * 1024;              // characters of the text form
inline constexpr int64_t kMaxReplayFrames = 60LL * 60 * 60 * 4;  // four hours of frames
inline constexpr size_t kMaxReplayInputs = 200000;
inline constexpr uint32_t kMaxReplayControls = 4096;

}  // namespace session
