// One run of the game as the simulator and the window both drive it: the app's start-up and restart, frame
// steps, the inputs a player gives between frames, scripts from the shared command table, and the run's output
// lines (log, scene, UI event, service and trace lines) heard through the hooks of the run's own world.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Bot.h"
#include "Replay.h"
#include "Script.h"
#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/input/Swipe.h"

namespace platform {
class Button;
}

namespace session {

struct SessionOptions {
    std::optional<std::string> savePath;  // empty: a fresh in-memory store
    uint64_t seed = 1;                    // of the shared random generator
    std::string contentDir = TORVANE_CONTENT_DIR;
    std::set<std::string> traces;  // extra kinds of output line: sfx, fx, anim (and the window's tap)
    bool timestamps = false;       // every output line starts with "[F] ", F the session's frame
    bool quiet = false;            // print no output lines (the balance lab's players)
    bool record = false;           // keep every match as a replay (Session::onReplay)
    std::string logFile;           // also write the session's log lines to this file, once its app runs; empty: none
};

// A match as the session recorded it.
struct RecordedMatch {
    int number = 0;  // 1-based among the matches this session recorded
    Replay replay;
    bool gameOver = false;  // the match reached a game over
    // False when commands that reach the game directly (ui, shop, save) acted in the match: a replay holds only
    // inputs, so it plays such a match differently.
    bool exact = true;
};

// The hits of a bot's fight, each way (a frame can land more than one).
struct HitCount {
    int given = 0;
    int taken = 0;
};

class Session {
public:
    explicit Session(SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Boots the app as a device does: the start-up scene hands over to the match scene, and this returns once
    // that scene's first frame step is done. Throws platform::ContentError for broken content.
    void Start();
    // The same start as steps (platform/core/Steps.h), for a host that hands control back between them: the
    // session has its app once they have all run.
    void Start(platform::Steps& steps);
    // The app quits and starts again on the same save store: a cold start in which only the store survives.
    void Restart();

    void StepFrame();  // one frame step, then afterFrame
    void StepFrames(int64_t count);
    // Steps until the named UI event is broadcast, for at most `seconds` of the unscaled clock; false when it
    // did not come.
    bool StepUntilEvent(const std::string& event, double seconds);
    // The bot plays the player's side until the match ends (GameOver) or `seconds` pass; true when it ended.
    // Counts the hits of the fight into `hits` when given.
    bool PlayBot(sim::Bot& bot, double seconds, HitCount* hits = nullptr);

    // A script's steps, in order; a step that fails throws ScriptError and ends the run there.
    void Run(const std::vector<ScriptStep>& steps);

    // Inputs between two frames, as the player gives them.
    void Swipe(platform::SwipeDirection direction);  // a recognised swipe
    void Tap(platform::Button& control);             // a tap on an on-screen control
    void SetApplicationPaused(bool paused);          // the app goes to the background (true) or comes back
    // A tap on the first control on the screen (active and interactable, in the hierarchy's order) that calls
    // `operation`; false when there is none.
    bool TapControlFor(std::string_view operation);
    // A change that reaches the game without an input (the ui, shop and save commands): a replay of this match
    // cannot hold it.
    void NoteDirectChange();

    // With options.record: every match scene from its build to its end (another scene, a restart, Finish) is
    // kept as a replay and handed to onReplay between frames, once the scene has ended. onMatchBegins runs when
    // a match scene is about to be built.
    std::function<void(const RecordedMatch&)> onReplay;
    std::function<void()> onMatchBegins;
    // At the moment a recorded match ends (inside the frame step whose scene load ends it, before the next
    // scene is built), with the number its RecordedMatch will carry and whether it reached a game over.
    std::function<void(int number, bool gameOver)> onMatchEnded;
    // Between frames, once a frame step first brings the recorded match to its game over, with the match so far
    // (it carries the number onReplay's will): a host that keeps matches need not wait for the scene to end.
    std::function<void(const RecordedMatch&)> onGameOver;
    // Whenever one of this session's worlds is about to build a scene (recording or not).
    std::function<void(int buildIndex)> onSceneBuilding;
    std::optional<RecordedMatch> CurrentMatch() const;  // the match recorded so far; nullopt outside one
    void Finish();                                      // ends the recording of the match in progress and hands it over

    platform::App& app();  // throws std::logic_error before Start
    platform::App* appOrNull() { return app_.get(); }
    const SessionOptions& options() const { return options_; }
    int64_t frame() const { return frame_; }                     // frames stepped since Start, restarts included
    const std::string& lastEvent() const { return lastEvent_; }  // the latest UI event broadcast
    int64_t eventCount() const { return eventCount_; }           // UI events broadcast so far

    // One line of the run's output: to `output` when set, else standard output; nothing when quiet or muted.
    void Print(const std::string& line);
    void SetMuted(bool muted) { muted_ = muted; }
    std::function<void(const std::string& line)> output;

    // For the host: onAppStarted runs when an app has been made, before it boots (the window picks its audio
    // output there); afterFrame after every frame step, and once the boot is done.
    std::function<void(platform::App&)> onAppStarted;
    std::function<void(platform::App&)> afterFrame;

private:
    struct Recording {
        int number = 0;
        Replay replay;                             // all but its stored values, made when it is handed over
        std::vector<platform::SaveEntry> entries;  // the store as the scene was built
        bool gameOver = false;
        bool exact = true;
        bool begunThisStep = false;       // built inside the step in progress, which is not one of its frames
        bool gameOverHandedOver = false;  // onGameOver has had it
    };

    void StartApp(std::unique_ptr<platform::SaveStore> keptStore, platform::Steps& steps);
    void HearWorld(platform::World& world);  // this session's output hooks on a new world
    void OnSceneBuilding(int buildIndex);
    void Record(ReplayInput input);
    void EndOfStep();                                  // a frame step is done: it counts as one of the match's frames
    void EndRecording();                               // the match in progress is over
    void HandOverRecordings();                         // between frames: onReplay for the ended ones
    RecordedMatch Recorded(const Recording& r) const;  // with its stored values

    SessionOptions options_;
    std::unique_ptr<platform::App> app_;
    std::unique_ptr<platform::App> making_;  // the app whose start-up steps are running
    bool starting_ = false;                  // an app is being made: its lines come before its world exists
    bool booting_ = false;   // its start-up scene runs: the match scene it hands over to is a cold start
    bool stepping_ = false;  // inside a frame step
    bool muted_ = false;
    std::optional<Recording> recording_;
    std::vector<Recording> ended_;
    int recorded_ = 0;  // matches ended so far
    int logSink_ = 0;
    std::unique_ptr<platform::LogFile> logFile_;  // opened once the app has started
    std::string lastEvent_;
    int64_t eventCount_ = 0;
    int64_t frame_ = 0;
};

// Every control of a world, shown or not, in the hierarchy's order (roots as made, each object before its
// children): a replay's tap names its control by its place here.
std::vector<platform::Button*> ControlsOf(platform::World& world);

// The whole frames that cover `seconds` of the unscaled clock.
int64_t FramesOf(double seconds);

// "1.500": three decimals, and never "-0.000".
std::string Fixed3(double value);

}  // namespace session
