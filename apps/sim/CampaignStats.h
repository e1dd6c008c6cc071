// What the balance lab's report and comparison compute from the match rows: per player and level, then per
// profile and level with the spread between players.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "MatchRecord.h"

namespace sim {

// The win that lifts the phase counter to the wrap: it clears the level.
bool ClearsLevel(const MatchRecord& r);

// One player's time on one level.
struct PlayerLevel {
    int matches = 0;
    int wins = 0;
    double seconds = 0;
    long long coinsEarned = 0;
    long long coinsSpent = 0;
    int matchesToClear = 0;  // matches up to and including the first clearing win; 0: not cleared
    double secondsToClear = 0;
};

// A mean with its standard error over the players (0 when fewer than two players give a value).
struct Estimate {
    double mean = 0;
    double error = 0;
    int count = 0;  // players that gave a value
};
Estimate EstimateOf(const std::vector<double>& values);

struct LevelStats {
    std::string profile;
    int level = 0;
    int players = 0;  // players that played at least one match on it
    int matches = 0;
    int wins = 0;
    std::vector<int> phaseMatches;  // index phase - 1
    std::vector<int> phaseWins;
    Estimate winRate;         // of the players' own win rates on the level
    Estimate matchesToClear;  // over the players that cleared it
    Estimate hoursToClear;    // game hours of its matches, over the players that cleared it
    double coinsEarned = 0;   // a player's mean on the level
    double coinsSpent = 0;
    int cleared() const { return matchesToClear.count; }
};

struct CampaignStats {
    std::vector<std::string> profiles;  // in the order of the run
    int phases = 9;                     // phase columns: the counter's 1 to 9, more if the rows hold more
    std::vector<LevelStats> levels;     // by profile in run order, then by level
    // Per (profile, level), every player's own figures; for the comparison's noise.
    std::map<std::pair<std::string, int>, std::vector<PlayerLevel>> perPlayer;
};

// Rows in any order; `profiles` gives the order of the output (profiles without rows are listed empty).
CampaignStats ComputeStats(const std::vector<MatchRecord>& rows, const std::vector<std::string>& profiles);

// levels.csv: the header line and one line per profile and level.
std::string LevelsCsv(const CampaignStats& stats);

}  // namespace sim
