// torvane-sim's runner: boots the real game headless and plays a script or a bot against it. The window
// program uses the same runner for its scripts, with a hook after every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Bot.h"
#include "MatchRecord.h"
#include "Script.h"
#include "platform/app/App.h"

namespace sim {

struct SimOptions {
    std::string script;  // a file, "-" for standard input; empty: no script
    std::string bot;     // empty: no bot
    long long matches = 0;
    std::optional<std::string> savePath;  // empty: a fresh in-memory store
    uint64_t seed = 1;
    std::string contentDir = TORVANE_CONTENT_DIR;
    std::set<std::string> traces;  // sfx, fx, anim
    bool timestamps = false;
    bool progress = false;  // a progress bar on standard error during bot runs
    bool quiet = false;     // print no output lines (the balance lab's players)
};

class Simulator {
public:
    explicit Simulator(SimOptions options);
    ~Simulator();
    int Run();  // the process exit code: 0 done, 2 script error, 3 content error

    // For the window program: runs after every frame step, and when the app (re)starts.
    std::function<void(platform::App&)> afterFrame;
    std::function<void(platform::App&)> onAppStarted;
    platform::App* app() { return app_.get(); }

    // Boots the app without running anything (for callers that drive frames themselves).
    void Start();
    void Execute(const Command& c);
    void StepFrame();

    // Plays one match with the bot on the match scene that has just loaded, as a player does: the menu's
    // upgrades, the start control, the fight, the one revive after a loss. Fills everything but the player,
    // profile and match number. Leaves the game-over screen up.
    MatchRecord PlayMatch(Bot& bot);
    // The game-over screen's control that loads the next match; returns once the new scene has started.
    void LoadNextMatch();

private:
    void StartApp(std::unique_ptr<platform::SaveStore> keptStore);
    void Restart();
    void StepFrames(long long count);
    void Print(const std::string& line);
    void RunScript(const std::string& text);
    void RunBotMatches();
    void PrintSpeed(int64_t frames, double wallSeconds);  // the bot run's speed line, on standard error
    void StepUntilEvent(const Command& c, const std::string& event, double seconds);
    // true when the match ended (GameOver) within the time; counts the hits into the record when given one.
    bool PlayBot(Bot& bot, double seconds, MatchRecord* hits = nullptr);
    void Ui(const Command& c);
    void Swipe(const Command& c);
    void Shop(const Command& c);
    void PrintText(const Command& c);
    void PrintState(int line);
    void PrintFighter(const Command& c);
    void PrintBone(const Command& c);
    void InstallTraces();

    SimOptions options_;
    std::unique_ptr<platform::App> app_;
    int logSink_ = 0;
    int uiListener_ = 0;
    int servicesListener_ = 0;
    std::string lastEvent_;
    int64_t eventCount_ = 0;
    int64_t frame_ = 0;  // frames stepped since the run started, restarts included
    std::unique_ptr<Bot> scriptBot_;
    int healthLevel_ = 0;  // upgrades the bots bought in this run
    int powerLevel_ = 0;
};

}  // namespace sim
