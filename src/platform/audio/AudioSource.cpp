// AudioSource playback calls, handed to the world's audio system.
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"

namespace platform {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume).Range(0, 1);
    t.Field("pitch", &AudioSource::pitch).Range(0, 3);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("outputGroup", &AudioSource::outputGroup);
}

// A refused call returns before StopMain, so it leaves the sounds already playing alone.
void AudioSource::Play() {
    if (!clip) {
        Log::Error("AudioSource on '" + name() + "': Play without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Error("AudioSource on '" + name() + "': cannot play while inactive or disabled");
        return;
    }
    AudioSystem& audio = gameObject().world().GetSystem<AudioSystem>();
    // Must come before the new voice starts; afterwards StopMain would match that voice as well
    // and end it at once.
    audio.StopMain(*this);
    audio.Play(*this, clip.shared(), 1, false);
}

void AudioSource::Stop() {
    // Looks the system up without creating it: if there is none, nothing can be playing.
    if (AudioSystem* audio = gameObject().world().FindSystem<AudioSystem>()) audio->Stop(*this);
}

void AudioSource::PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale) {
    // The conversion to a shared_ptr selects the other overload, which holds the checks.
    PlayOneShot(std::shared_ptr<const AudioClip>(oneShot.shared()), volumeScale);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Error("AudioSource on '" + name() + "': PlayOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Error("AudioSource on '" + name() + "': cannot play '" + oneShot->name() + "' while inactive or disabled");
        return;
    }
    // No StopMain here, so one-shots overlap each other and the main sound. The last argument also
    // keeps the voice from looping, even when the source has `loop` set.
    gameObject().world().GetSystem<AudioSystem>().Play(*this, oneShot, volumeScale, true);
}

bool AudioSource::isPlaying() const {
    const AudioSystem* audio = gameObject().world().FindSystem<AudioSystem>();
    return audio && audio->IsPlaying(*this);
}

void AudioSource::OnEnable() {
    // The clip is tested here because playOnAwake is on by default, and Play would log an error
    // for each source without a clip.
    if (playOnAwake && clip) Play();
}

// Ends the voices at once; AudioSystem::Step would otherwise end them when it next finds the
// source inactive.
void AudioSource::OnDisable() { Stop(); }

void RegisterAudioTypes() { RegisterComponent<AudioSource>("AudioSource"); }

}  // namespace platform
