// AudioSource: a component that plays clips through a mixer group, with one-shots on top of what it plays.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/content/Assets.h"
#include "platform/core/Component.h"

namespace platform {

template <class T>
class TypeBuilder;

// Sounds are not positioned (every source plays as a 2D sound). Volume and pitch are read again every frame,
// so a change applies to what already plays, one-shots included, from the next audio step. Playback runs on
// unscaled time: the time scale does not slow sounds. Deactivating or destroying the source stops its sounds.
class AudioSource : public Component {
public:
    static void Describe(TypeBuilder<AudioSource>& t);

    // Authored fields.
    AssetRef<AudioClip> clip;  // what Play plays
    float volume = 1;          // 0 to 1
    float pitch = 1;           // playback speed, 1 as recorded; 0 holds the sound
    bool loop = false;         // Play repeats the clip until stopped
    bool playOnAwake = true;   // Play whenever the source becomes active, when a clip is set
    std::string outputGroup;   // mixer group name ("" is Master); made on first use

    void Play();  // plays `clip` from its start, replacing what an earlier Play plays; one-shots go on
    void Stop();  // stops everything the source plays, one-shots too
    // Plays the clip once at volume x volumeScale, on top of whatever the source already plays. An empty clip
    // logs one line and plays nothing.
    void PlayOneShot(const AssetRef<AudioClip>& oneShot, float volumeScale = 1);
    void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1);
    bool isPlaying() const;  // anything of this source plays, one-shots included

    void OnEnable() override;
    void OnDisable() override;
};

void RegisterAudioTypes();  // the "AudioSource" component; idempotent

}  // namespace platform
