// Plays a replay in a session of its own, exactly as the match went: the app is brought to the state it had as
// the match scene was built (booted as that app booted, or settled and then handed the match scene), the
// stored values, the shared generator and the clock are set at that moment, and the inputs follow frame by
// frame. The session prints only the match's own lines: nothing before its scene is built or after it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "Replay.h"
#include "Session.h"

namespace session {

// A replay that cannot go on (a tap on a control the game does not have): its message is one plain line.
struct ReplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ReplayPlayer {
public:
    // `session` must use an in-memory store (nothing the replay does reaches a save). It may have played
    // replays before (the app is reused), or not be started yet.
    ReplayPlayer(Session& session, Replay replay, const ReplayBase& base);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Starts the session and brings it to the match's first frame. Throws platform::ContentError.
    void Start();
    // Every frame of the match has been stepped and every input given (or its scene has ended).
    bool Done() const { return ended_ || (frame_ >= replay_.frames && next_ >= replay_.inputs.size()); }
    void StepFrame();  // the next frame's inputs, then its step (none after the last); throws ReplayError
    // The next step is the match's last and loads another scene: a viewer that shows the match stops before it,
    // on the match's last picture.
    bool LastStepChangesScene();
    void PlayToEnd();
    int64_t frame() const { return frame_; }  // frames of the match played so far
    const Replay& replay() const { return replay_; }

private:
    void OnSceneBuilding(int buildIndex);
    void Deliver(const ReplayInput& input);

    Session& session_;
    std::function<void(platform::App&)> hostAppStarted_;  // the session's own, around the player's
    Replay replay_;
    const ReplayBase& base_;
    bool armed_ = false;         // the next scene built (but the start-up scene) is the match's
    bool started_ = false;       // the match scene has been built
    int64_t boundaryFrame_ = 0;  // the session's frame whose step built it
    bool ended_ = false;         // and then another
    int64_t frame_ = 0;
    size_t next_ = 0;  // the next input
};

}  // namespace session
