// Voices in game frames, mixer gains, and the hand-over to the output backend.
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace platform {

AudioSystem::AudioSystem(World& world) : world_(world), backend_(std::make_unique<NullAudioBackend>()) {
    voices_.reserve(32);
}

// Runs while backend_ still exists, since members are destroyed only after this body, so each live
// voice still gets its Stop.
AudioSystem::~AudioSystem() {
    for (Voice& v : voices_) End(v);
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend is told to stop its voices before it is replaced, as the new one knows none
    // of their ids. nextVoice_ is not reset, so ids keep counting up across backends.
    for (Voice& v : voices_) End(v);
    voices_.clear();
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

bool AudioSystem::UseOpenAL() {
    auto backend = CreateOpenALBackend();
    if (!backend) return false;
    SetBackend(std::move(backend));
    return true;
}

NullAudioBackend* AudioSystem::recorder() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

// Only the source's volume is clamped to 1; volumeScale merely has a floor of 0, set in Play.
// Volume 0.5, scale 2 and a group gain of 0.5 give 0.5.
float AudioSystem::GainOf(const AudioSource& source, const Voice& voice) const {
    return std::clamp(source.volume, 0.0f, 1.0f) * voice.volumeScale * mixer_.GroupGain(voice.group);
}

// Marks the voice without erasing it, so callers can loop over voices_ while ending entries; Step
// erases them. A second call does nothing.
void AudioSystem::End(Voice& voice) {
    if (voice.done) return;
    voice.done = true;
    backend_->Stop(voice.id);
}

uint32_t AudioSystem::Play(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale,
                           bool oneShot) {
    if (!clip) return 0;
    // A sound whose file is still on its way: an effect is dropped (late, it would answer nothing), the music
    // waits in its voice and starts when the file arrives.
    if (clip->pending() && oneShot) return 0;
    Voice v;
    v.id = nextVoice_++;
    // Kept as a handle, not a pointer, because the voice can outlive its source; Step resolves it
    // again every frame.
    v.source = source.Handle();
    v.length = clip->length();
    v.volumeScale = std::max(volumeScale, 0.0f);
    v.pitch = source.pitch;
    // The group is fixed here for the voice's life: a later change of outputGroup affects only
    // sounds started after it.
    v.group = source.outputGroup.empty() ? AudioMixer::kMaster : mixer_.Group(source.outputGroup);
    v.oneShot = oneShot;
    v.loop = !oneShot && source.loop;
    // GainOf reads volumeScale and group from the voice, so both must be set before this.
    v.gain = GainOf(source, v);

    PlayRecord record;
    record.frame = world_.clock().frameCount();
    record.clip = clip->name();
    record.clipPath = clip->path();
    record.source = source.name();
    record.group = mixer_.GroupName(v.group);
    record.volume = std::clamp(source.volume, 0.0f, 1.0f) * v.volumeScale;
    record.gain = v.gain;
    record.pitch = v.pitch;
    record.oneShot = oneShot;
    record.loop = v.loop;
    v.waiting = clip->pending();
    if (v.waiting)
        v.record = std::move(record);
    else
        backend_->Start(v.id, clip, record);

    v.clip = std::move(clip);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioSystem::StopMain(const AudioSource& source) {
    for (Voice& v : voices_)
        if (!v.done && !v.oneShot && v.source == source.Handle()) End(v);
}

void AudioSystem::Stop(const AudioSource& source) {
    for (Voice& v : voices_)
        if (!v.done && v.source == source.Handle()) End(v);
}

// A voice waiting for its file counts as playing too. Ended voices stay in the list until the next
// Step, hence the test of done.
bool AudioSystem::IsPlaying(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return !v.done && v.source == source.Handle(); });
}

int AudioSystem::VoiceCount() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }));
}

void AudioSystem::Step() {
    const double seconds = Clock::kFixedStep;  // sound runs on real time, whatever the time scale
    for (Voice& v : voices_) {
        if (v.done) continue;
        const auto* source = dynamic_cast<const AudioSource*>(world_.Resolve(v.source));
        if (!source || source->IsDestroying() || !source->isActiveAndEnabled()) {
            End(v);
            continue;
        }
        if (v.waiting) {
            // Nothing advances while the file is missing, so the music starts at its beginning
            // however late it comes.
            if (v.clip->pending()) continue;
            v.waiting = false;
            // The length taken in Play was that of a clip without frames, so it is read again;
            // otherwise the voice would end in this step. The record still holds the gain and
            // pitch of the Play call, and the comparison below pushes whatever changed since.
            v.length = v.clip->length();
            backend_->Start(v.id, v.clip, v.record);
        }
        const float gain = GainOf(*source, v);
        const float pitch = source->pitch;
        if (gain != v.gain || pitch != v.pitch) {
            v.gain = gain;
            v.pitch = pitch;
            backend_->Update(v.id, gain, pitch);
        }
        // Position counts clip seconds at pitch 1, so at pitch 2 a 3-second clip ends after 1.5
        // seconds. A pitch of 0 or less holds the position, and the voice then never ends by time.
        v.position += seconds * std::max(pitch, 0.0f);
        if (v.position < v.length) continue;
        // The remainder carries the overshoot into the next round: 2.01 in a 2-second clip becomes
        // 0.01. A looping clip of length 0 ends instead, as fmod by zero gives no number.
        if (v.loop && v.length > 0)
            v.position = std::fmod(v.position, v.length);
        else
            End(v);
    }
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

}  // namespace platform
