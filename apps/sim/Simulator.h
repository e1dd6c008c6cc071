// torvane-sim's runner: a session of the real game without a window that plays a script, or a bot for a
// number of matches, and the matches the balance lab's players play.
#pragma once

#include <cstdint>
#include <string>

#include "Bot.h"
#include "MatchRecord.h"
#include "Session.h"

namespace sim {

// The session's options (store, seed, content, traces, timestamps, quiet) and what the simulator plays.
struct SimOptions : session::SessionOptions {
    std::string script;  // a file, "-" for standard input; empty: no script
    std::string bot;     // empty: no bot
    long long matches = 0;
    bool progress = false;  // a progress bar on standard error during bot runs
};

class Simulator {
public:
    explicit Simulator(SimOptions options);
    int Run();  // the process exit code: 0 done, 2 script error, 3 content error

    void Start();  // boots the app without running anything (the balance lab drives the matches)
    session::Session& session() { return session_; }

    // Plays one match with the bot on the match scene that has just loaded, as a player does: the menu's
    // upgrades, the start control, the fight, the one revive after a loss. Fills everything but the player,
    // profile and match number. Leaves the game-over screen up.
    MatchRecord PlayMatch(Bot& bot);
    // The game-over screen's control that loads the next match; returns once the new scene has started.
    void LoadNextMatch();

private:
    void RunBotMatches();
    void PrintSpeed(int64_t frames, double wallSeconds);  // the bot run's speed line, on standard error

    SimOptions options_;
    session::Session session_;
    int healthLevel_ = 0;  // upgrades the bots bought in this run
    int powerLevel_ = 0;
};

}  // namespace sim
