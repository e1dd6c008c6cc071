// Music tracks cross-faded on named UI events.
#include "platform/audio/MusicPlayer.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/UIEvents.h"
#include "platform/core/World.h"

namespace platform {

void MusicTrack::Describe(TypeBuilder<MusicTrack>& t) {
    t.Field("name", &MusicTrack::name).Field("source", &MusicTrack::source);
    t.Field("volume", &MusicTrack::volume).Range(0, 1);
}

void MusicCue::Describe(TypeBuilder<MusicCue>& t) {
    t.Field("event", &MusicCue::event).Field("track", &MusicCue::track);
}

void MusicPlayer::Describe(TypeBuilder<MusicPlayer>& t) {
    t.Field("tracks", &MusicPlayer::tracks_)
        .Field("cues", &MusicPlayer::cues_)
        .Field("startTrack", &MusicPlayer::startTrack_);
    t.Field("fadeSeconds", &MusicPlayer::fadeSeconds_).Range(0, 10);
    t.Field("keepAcrossScenes", &MusicPlayer::keepAcrossScenes_);
    t.Operation("Play", &MusicPlayer::Play);
}

// With duplicate names the first track wins. The pointer goes into tracks_ and holds only while
// that vector is unchanged.
const MusicTrack* MusicPlayer::Find(const std::string& name) const {
    for (const MusicTrack& track : tracks_)
        if (track.name == name) return &track;
    return nullptr;
}

// Looks for a player under another root that already survives scene loads. If there is one, this
// player passes on its start track and removes its whole root, not just itself; if not, its own
// root becomes the survivor.
void MusicPlayer::Awake() {
    if (!keepAcrossScenes_) return;
    GameObject& root = transform().root().gameObject();
    for (GameObject* other : gameObject().world().Roots()) {
        if (other == &root || !other->survivesSceneLoads()) continue;
        if (MusicPlayer* survivor = other->GetComponentInChildren<MusicPlayer>(true)) {
            // Turns Start, OnEnable, Update and Play into no-ops for this player, so it can't
            // start a second copy of the music before it is gone.
            handedOver_ = true;
            // Returns at once when the survivor already plays this track, which is what lets the
            // music run on through a reload.
            survivor->Play(startTrack_);
            Destroy(root);
            return;
        }
    }
    DontDestroyOnLoad(root);
}

void MusicPlayer::Start() {
    // current_ is already set if a cue or a direct Play came before Start; that choice is kept.
    if (!handedOver_ && current_.empty() && !startTrack_.empty()) Play(startTrack_);
}

void MusicPlayer::OnEnable() {
    if (handedOver_ || listener_) return;
    listener_ = UIEvents::AddListener(gameObject().world(), [this](const std::string& event) { Receive(event); });
}

void MusicPlayer::OnDisable() {
    if (listener_) UIEvents::RemoveListener(gameObject().world(), listener_);
    listener_ = 0;
}

// When several cues name the same event they run in order, and the last one with a known track
// stays current.
void MusicPlayer::Receive(const std::string& event) {
    for (const MusicCue& cue : cues_)
        if (cue.event == event) Play(cue.track);
}

void MusicPlayer::Play(const std::string& track) {
    if (handedOver_ || track == current_) return;
    const MusicTrack* next = Find(track);
    if (!next) {
        Log::Error("MusicPlayer on '" + name() + "': no track named '" + track + "'");
        return;
    }
    // Set before the source is looked up, so a track without a source still makes Update fade the
    // others out.
    current_ = track;
    AudioSource* source = next->source.Get();
    if (!source) return;
    // A source still fading out is left alone and rises again from its present volume. A silent
    // one gets volume 0 and the loop flag before Play, because a voice takes its first gain and
    // its looping when it starts.
    if (!source->isPlaying()) {
        source->volume = 0;
        source->loop = true;
        source->Play();
    }
}

void MusicPlayer::Update() {
    if (handedOver_) return;
    const float step = gameObject().world().clock().unscaledDeltaTime();
    for (const MusicTrack& track : tracks_) {
        AudioSource* source = track.source.Get();
        if (!source) continue;
        const bool playing = track.name == current_;
        const float target = playing ? track.volume : 0.0f;
        // The volume change for this frame, scaled so that a full fade takes fadeSeconds_: level
        // 0.8 over 2 seconds with a 0.02-second frame moves 0.008. The floor of 1e-3 lets a track
        // of level 0 still fade down, and without a fade time 1.0 covers the whole range at once.
        const float rate = fadeSeconds_ > 0 ? std::max(track.volume, 1e-3f) / fadeSeconds_ * step : 1.0f;
        source->volume =
            source->volume < target ? std::min(target, source->volume + rate) : std::max(target, source->volume - rate);
        // Stopped only once silent, so a later Play of this track starts its clip from the
        // beginning.
        if (!playing && source->volume <= 0 && source->isPlaying()) source->Stop();
    }
}

void RegisterMusicTypes() {
    RegisterRecord<MusicTrack>();
    RegisterRecord<MusicCue>();
    RegisterComponent<MusicPlayer>("MusicPlayer");
}

}  // namespace platform
