// The OpenAL output: a small pool of sources fed from one buffer per clip. OpenAL Soft mixes on its own
// thread, so a frame only queues commands. Built when the build defines TORVANE_HAVE_OPENAL.
#include "platform/audio/AudioBackend.h"
#include "platform/core/Log.h"

#if defined(TORVANE_HAVE_OPENAL)

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <unordered_map>

#include "platform/audio/AudioClip.h"

namespace platform {
namespace {

constexpr int kSources = 24;  // voices heard at once; the oldest one-shot gives way beyond that

class OpenALBackend final : public AudioBackend {
public:
    OpenALBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        for (int i = 0; i < kSources; ++i) {
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) break;
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);  // every sound plays at the listener
            alSource3f(source, AL_POSITION, 0, 0, 0);
            slots_.push_back({source, 0, 0, false});
        }
    }

    ~OpenALBackend() override {
        for (Slot& s : slots_) {
            alSourceStop(s.source);
            alSourcei(s.source, AL_BUFFER, 0);
            alDeleteSources(1, &s.source);
        }
        for (auto& [clip, entry] : buffers_) alDeleteBuffers(1, &entry.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    std::string_view Name() const override { return "openal"; }

    void Start(uint32_t voice, const std::shared_ptr<const AudioClip>& clip, const PlayRecord& play) override {
        const ALuint buffer = BufferOf(clip);
        if (!buffer || slots_.empty()) return;
        Slot& slot = FreeSlot();
        alSourceStop(slot.source);
        alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(slot.source, AL_LOOPING, play.loop ? AL_TRUE : AL_FALSE);
        alSourcef(slot.source, AL_GAIN, play.gain);
        alSourcef(slot.source, AL_PITCH, Pitch(play.pitch));
        alSourcePlay(slot.source);
        slot.voice = voice;
        slot.started = ++starts_;
        slot.heldByPause = false;
        Check("starting a sound");
    }

    void Update(uint32_t voice, float gain, float pitch) override {
        if (Slot* slot = SlotOf(voice)) {
            alSourcef(slot->source, AL_GAIN, gain);
            // OpenAL has no pitch 0; a held voice is paused instead.
            if (pitch <= 0) {
                alSourcePause(slot->source);
            } else {
                alSourcef(slot->source, AL_PITCH, Pitch(pitch));
                ALint state = 0;
                alGetSourcei(slot->source, AL_SOURCE_STATE, &state);
                if (state == AL_PAUSED) alSourcePlay(slot->source);
            }
        }
    }

    void Stop(uint32_t voice) override {
        if (Slot* slot = SlotOf(voice)) {
            alSourceStop(slot->source);
            alSourcei(slot->source, AL_BUFFER, 0);
            slot->voice = 0;
        }
    }

    void SetPaused(bool paused) override {
        for (Slot& s : slots_) {
            if (s.voice == 0) continue;
            ALint state = 0;
            alGetSourcei(s.source, AL_SOURCE_STATE, &state);
            if (paused && state == AL_PLAYING) {
                alSourcePause(s.source);
                s.heldByPause = true;
            } else if (!paused && s.heldByPause) {
                if (state == AL_PAUSED) alSourcePlay(s.source);
                s.heldByPause = false;
            }
        }
    }

private:
    struct Slot {
        ALuint source;
        uint32_t voice;            // 0 when free
        uint64_t started;          // start order, to find the oldest
        bool heldByPause = false;  // paused with the app, to resume with it (a voice held at pitch 0 stays held)
    };
    struct BufferEntry {
        std::shared_ptr<const AudioClip> clip;  // keeps the address from being reused by another clip
        ALuint buffer = 0;
    };

    static float Pitch(float pitch) { return std::clamp(pitch, 0.01f, 4.0f); }

    Slot* SlotOf(uint32_t voice) {
        for (Slot& s : slots_)
            if (s.voice == voice) return &s;
        return nullptr;
    }

    Slot& FreeSlot() {
        for (Slot& s : slots_)
            if (s.voice == 0) return s;
        for (Slot& s : slots_) {  // finished ahead of the game's clock
            ALint state = 0;
            alGetSourcei(s.source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) return s;
        }
        // Every source is taken: reuse the one that started first.
        return *std::min_element(slots_.begin(), slots_.end(),
                                 [](const Slot& a, const Slot& b) { return a.started < b.started; });
    }

    ALuint BufferOf(const std::shared_ptr<const AudioClip>& clip) {
        if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.buffer;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        const auto& samples = clip->samples();
        alBufferData(buffer, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->sampleRate());
        if (!Check("loading the clip '" + clip->path() + "'")) {
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers_[clip.get()] = {clip, buffer};
        return buffer;
    }

    bool Check(const std::string& doing) {
        const ALenum error = alGetError();
        if (error == AL_NO_ERROR) return true;
        if (!reported_) Log::Error("audio: OpenAL failed " + doing + " (error " + std::to_string(error) + ")");
        reported_ = true;  // one line, not one per frame
        return false;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<Slot> slots_;
    std::unordered_map<const AudioClip*, BufferEntry> buffers_;
    uint64_t starts_ = 0;
    bool reported_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateOpenALBackend() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Info("audio: no sound device could be opened; sounds are recorded, not heard");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        Log::Info("audio: the sound device could not be set up; sounds are recorded, not heard");
        return nullptr;
    }
    alGetError();  // start from a clean error state
    return std::make_unique<OpenALBackend>(device, context);
}

}  // namespace platform

#else

namespace platform {

std::unique_ptr<AudioBackend> CreateOpenALBackend() {
    Log::Info("audio: this build has no OpenAL; sounds are recorded, not heard");
    return nullptr;
}

}  // namespace platform

#endif
