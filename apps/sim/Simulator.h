// torvane-sim's runner: a session of the real game without a window that plays a script, or a bot for a
// number of matches, and the matches the balance lab's players play.
#pragma once

#include <cstdint>
#include <map>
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
    bool progress = false;   // a progress bar on standard error during bot runs
    std::string recordDir;   // each match's replay goes into this folder; empty: none
    std::string replayFile;  // a replay to play instead of a script or a bot; empty: none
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
    int PlayReplay();                                     // --replay: the exit code
    bool StartRecording(std::string& why);                // --record: the folder is there to write in
    void PrintSpeed(int64_t frames, double wallSeconds);  // the bot run's speed line, on standard error

    SimOptions options_;
    // Before the session, which hands over its last replay as it ends.
    int replaysWritten_ = 0;
    std::map<int, std::string> replayFiles_;  // by the session's match number, until each is written
    session::Session session_;
    int healthLevel_ = 0;  // upgrades the bots bought in this run
    int powerLevel_ = 0;
};

}  // namespace sim
