// The audio system: the world's mixer, its output backend and the voices that play, kept in game frames.
// Reached through World::GetSystem<AudioSystem>() (made on first use with the recording null device); the
// window program switches it to OpenAL with UseOpenAL() right after the world is made, before anything plays.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace platform {

class AudioClip;
class AudioSource;

class AudioSystem final : public System {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Last in the frame: sounds started anywhere in the frame get their gains and end times from here.
    FramePhase Phase() const override { return FramePhase::Cameras; }
    int Order() const override { return 1000; }
    void Step() override;  // advances voices by the unscaled step, ends finished ones, pushes gain changes
    // The app going to the background holds every sound, the music's loops too, until it comes back; the
    // frames do not step meanwhile, so the voices' own clocks wait with them.
    void OnApplicationPause(bool paused) override { backend_->SetPaused(paused); }

    AudioMixer& mixer() { return mixer_; }

    // Replaces the output; everything playing stops first. nullptr installs a fresh null device.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    // Tries OpenAL's default device. Without one: one log line, the null device stays, and false.
    bool UseOpenAL();
    AudioBackend& backend() { return *backend_; }
    NullAudioBackend* recorder();  // the null device when it is the output, else nullptr

    // Used by AudioSource. Returns the voice id, or 0 when nothing started.
    uint32_t Play(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale, bool oneShot);
    void StopMain(const AudioSource& source);  // the voice of an earlier Play
    void Stop(const AudioSource& source);      // every voice of the source
    bool IsPlaying(const AudioSource& source) const;
    int VoiceCount() const;  // voices playing now

private:
    struct Voice {
        uint32_t id = 0;
        ObjectHandle source;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // seconds into the clip
        double length = 0;
        float volumeScale = 1;
        float gain = 1;
        float pitch = 1;
        int group = 0;
        bool oneShot = false;
        bool loop = false;
        bool done = false;
        bool waiting = false;  // for its clip's file, not started in the backend yet
        PlayRecord record;     // what starts it then
    };
    float GainOf(const AudioSource& source, const Voice& voice) const;
    void End(Voice& voice);

    World& world_;
    AudioMixer mixer_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
    uint32_t nextVoice_ = 1;
};

}  // namespace platform
