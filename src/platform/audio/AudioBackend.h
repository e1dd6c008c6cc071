// Audio output backends behind one interface: a recording null device (tests, the simulator, and the fallback
// when no sound device opens) and OpenAL (players). The AudioSystem keeps playback state itself, in game time,
// so the game sees the same behaviour whichever backend plays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AudioClip;

// One started sound, as the null device records it.
struct PlayRecord {
    int64_t frame = 0;     // frame step in which it started
    std::string clip;      // clip name (file name without extension)
    std::string clipPath;  // content path of the clip
    std::string source;    // name of the object of the playing AudioSource
    std::string group;     // mixer group it plays through
    float volume = 1;      // source volume x one-shot volume scale, before the mixer
    float gain = 1;        // volume x mixer gain: what reaches the output
    float pitch = 1;
    bool oneShot = false;  // PlayOneShot, as opposed to Play
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view Name() const = 0;  // "null", "openal"
    // Starts voice `voice` (an id unique for the system's life). The clip stays alive while the voice plays.
    virtual void Start(uint32_t voice, const std::shared_ptr<const AudioClip>& clip, const PlayRecord& play) = 0;
    virtual void Update(uint32_t voice, float gain, float pitch) = 0;  // the mixer or the source changed
    virtual void Stop(uint32_t voice) = 0;                             // ended or stopped; unknown voices are ignored
    virtual void SetPaused(bool paused) = 0;  // holds every voice where it is while the app is away, or resumes
};

// Plays nothing and records the most recent starts. The record is a fixed ring, so a run of any length (the
// simulator plays thousands of matches on it) keeps the same memory; a reader that needs every start takes
// them from onPlay.
class NullAudioBackend final : public AudioBackend {
public:
    static constexpr size_t kKeptRecords = 64;

    std::string_view Name() const override { return "null"; }
    void Start(uint32_t voice, const std::shared_ptr<const AudioClip>& clip, const PlayRecord& play) override;
    void Update(uint32_t, float, float) override {}
    void Stop(uint32_t) override {}
    void SetPaused(bool) override {}

    std::vector<PlayRecord> records() const;        // the last kKeptRecords starts at most, oldest first (a copy)
    int64_t startCount() const { return starts_; }  // every start since the backend was made or cleared
    void ClearRecords();
    std::function<void(const PlayRecord&)> onPlay;  // called for each start, after it is recorded

private:
    std::vector<PlayRecord> ring_;  // grows to kKeptRecords, then slots are overwritten in place
    int64_t starts_ = 0;
};

// Opens the default OpenAL device with a small pool of sources; OpenAL mixes on its own thread. Returns
// nullptr after one log line when no device opens or the build has no OpenAL.
std::unique_ptr<AudioBackend> CreateOpenALBackend();

}  // namespace platform
