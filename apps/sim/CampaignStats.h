// What the balance lab's report and comparison compute from the match rows: per player and level, then per
// profile, loop and level with the player as the unit, and per profile and match for the economy.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "MatchRecord.h"

namespace sim {

// A cell or plotted point with fewer matches or fewer players than these is drawn faded: too few to read much
// into.
constexpr int kFewMatches = 10;
constexpr int kFewPlayers = 5;
inline bool Few(int matches, int players) { return matches < kFewMatches || players < kFewPlayers; }

// The win that lifts the phase counter to the wrap: it clears the level.
bool ClearsLevel(const MatchRecord& r);

// A share of matches won with its 95% interval, the player as the unit: Wilson's score interval on the
// matches, its sample cut by the design effect of the spread between players (matches of one player are not
// independent draws). It keeps its width at 0% and 100%, where every player agrees.
struct Rate {
    int wins = 0;
    int matches = 0;
    int players = 0;
    double share = 0;  // wins / matches
    double low = 0;
    double high = 0;
};
// From each player's wins and matches.
Rate RateOf(const std::vector<std::pair<int, int>>& players);

// One step of a Kaplan-Meier curve of the time to clear a level: players who had not cleared it when the
// campaign ended count as censored, not as absent.
struct SurvivalStep {
    double time = 0;   // matches (or game hours) on the level
    int atRisk = 0;    // players on the level, not yet cleared, as this time came
    int cleared = 0;   // players whose clearing win came at this time
    int censored = 0;  // players whose campaign ended at this time without clearing
    double share = 0;  // the share of players cleared by this time
    double low = 0;    // its 95% interval (Greenwood's variance, on the log-log scale)
    double high = 0;
};

struct Survival {
    int players = 0;
    int cleared = 0;
    std::vector<SurvivalStep> steps;  // one per time at which a player cleared or ran out of matches
    // The time by which half the players have cleared (the curve's median) and its 95% interval (where the
    // curve's interval crosses one half); none where the campaign ended first.
    std::optional<double> median, low, high;
    double ShareCleared() const { return players > 0 ? static_cast<double>(cleared) / players : 0; }
};
// From each player's time on the level and whether it ended in the clearing win.
Survival KaplanMeier(std::vector<std::pair<double, bool>> times);

// One player's time on one level in one loop.
struct PlayerLevel {
    int player = 0;
    int matches = 0;
    int wins = 0;
    double seconds = 0;
    long long coinsEarned = 0;
    long long coinsSpent = 0;
    int matchesToClear = 0;  // matches up to and including the clearing win; 0: not cleared
    double secondsToClear = 0;
};

struct CellKey {
    std::string profile;
    int loop = 1;
    int level = 0;
    // Spelt out: emscripten's libc++ 14 gives std::string no operator<=> to default one from.
    bool operator<(const CellKey& o) const {
        return std::tie(profile, loop, level) < std::tie(o.profile, o.loop, o.level);
    }
    bool operator==(const CellKey&) const = default;
};

struct LevelStats {
    std::string profile;
    int loop = 1;
    int level = 0;
    Rate winRate;              // players: those that played at least one match on it
    std::vector<Rate> phases;  // index phase - 1
    Survival toClear;          // in matches on the level
    Survival hoursToClear;     // in game hours of its matches
    double coinsEarned = 0;    // a player's mean on the level
    double coinsSpent = 0;
    int winsAfterRevive = 0;  // of winRate.wins
    int players() const { return winRate.players; }
};

// A profile's players at one match number: the economy over the campaign.
struct MatchPoint {
    int match = 0;
    int players = 0;
    // Means over the players:
    double position = 0;  // where they stand: (loop - 1) * levels + level + (phase - 1) / phases
    double playerHealth = 0, playerPower = 0, opponentHealth = 0, opponentPower = 0;
    double coins = 0;  // after the match
    double coinsEarned = 0, coinsSpent = 0;
    double healthUpgrades = 0, powerUpgrades = 0;  // bought so far
    double lossesToUpgrade = 0;  // loss payouts still needed after the match for the cheaper next upgrade
    int wins = 0;
    int winsAfterRevive = 0;
};

// What the rows alone do not say about the content they were played on.
struct ContentFacts {
    int levels = 0;        // levels in a loop (0: unknown, then the highest level in the rows)
    int coinsForLoss = 0;  // a lost match's payout (0: unknown, then no losses-to-upgrade figure)
};

struct CampaignStats {
    std::vector<std::string> profiles;  // in the order of the run
    int phases = 9;                     // phase columns: the counter's 1 to 9, more if the rows hold more
    int levelsPerLoop = 1;
    std::vector<LevelStats> levels;                              // by profile in run order, then loop, then level
    std::map<CellKey, std::vector<PlayerLevel>> perPlayer;       // every player's own figures, by player
    std::map<std::string, std::vector<MatchPoint>> overMatches;  // by profile, in match order
    const LevelStats* Find(const CellKey& key) const;
};

// Rows in any order; `profiles` gives the order of the output (profiles without rows are listed empty).
CampaignStats ComputeStats(const std::vector<MatchRecord>& rows, const std::vector<std::string>& profiles,
                           const ContentFacts& content = {});

// The report's tables as CSV text, header line first: per profile, loop and level (levels.csv); per phase of
// each (phases.csv); the curves of the time to clear (clear_curve.csv); per profile and match (economy.csv).
std::string LevelsCsv(const CampaignStats& stats);
std::string PhasesCsv(const CampaignStats& stats);
std::string ClearCurveCsv(const CampaignStats& stats);
std::string EconomyCsv(const CampaignStats& stats);

}  // namespace sim
