// Background music: one looping track at a time, cross-faded to another when a named UI event cues it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

template <class T>
class TypeBuilder;
class AudioSource;

struct MusicTrack {
    static constexpr const char* kRecordName = "MusicTrack";
    static void Describe(TypeBuilder<MusicTrack>& t);
    std::string name;         // what cues and Play name it ("Menu")
    Ref<AudioSource> source;  // a looping source with the track's clip, in the music's mixer group
    float volume = 1;         // the track's level when it plays, 0 to 1 (the source's volume is the fade)
};

struct MusicCue {
    static constexpr const char* kRecordName = "MusicCue";
    static void Describe(TypeBuilder<MusicCue>& t);
    std::string event;  // a named UI event ("StartMatch")
    std::string track;  // the track it starts
};

// The track that plays fades in from silence while the others fade out, in real time (slow motion does not
// slow a fade); a track that fades out stops at silence, and one cued again before that fades back in where it
// is. With keepAcrossScenes the first player survives scene loads, so that a reload does not restart the music:
// a player that a later load builds cues its start track on that survivor and removes itself.
class MusicPlayer : public Component {
public:
    static void Describe(TypeBuilder<MusicPlayer>& t);

    void Play(const std::string& track);                     // fades to the named track; an unknown name logs a line
    const std::string& Current() const { return current_; }  // the track fading in or playing; "" for none

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Receive(const std::string& event);
    const MusicTrack* Find(const std::string& name) const;

    std::vector<MusicTrack> tracks_;
    std::vector<MusicCue> cues_;
    std::string startTrack_;
    float fadeSeconds_ = 1.5f;
    bool keepAcrossScenes_ = true;

    std::string current_;
    int listener_ = 0;
    bool handedOver_ = false;  // a duplicate that gave its start track to the survivor
};

void RegisterMusicTypes();

}  // namespace platform
