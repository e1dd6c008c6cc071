// The balance lab's campaign: simulated players, each on a fresh in-memory save, play their matches in worker
// processes (the game keeps one instance of each manager per process); the parent gathers the rows in a fixed
// order and writes the report.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Bot.h"

namespace sim {

struct CampaignOptions {
    long long matches = 0;  // per player
    long long players = 0;  // per profile
    std::vector<BotConfig> profiles;
    std::string report;  // the report folder
    int workers = 0;     // 0: one per core this process may run on
    std::string contentDir = TORVANE_CONTENT_DIR;
    uint64_t seed = 1;
    bool progress = false;             // a progress bar on standard error (it is a terminal)
    int shard = 0;                     // --shard K/N: only the K-th of N blocks of the players, into a shard folder
    int shards = 0;                    // 0: the whole campaign and its report
    std::vector<std::string> command;  // the command line, for the report's provenance
};

// Exit codes of a campaign.
enum CampaignExit {
    kCampaignDone = 0,
    kCampaignFailed = 1,  // the report could not be written, or a player's run failed
    kCampaignContentError = 3,
    kCampaignInterrupted = 130,  // stopped by Ctrl-C or SIGTERM; the report holds the players finished so far
};

// Runs the campaign and writes its report (or its shard); returns one of CampaignExit.
int RunCampaign(const CampaignOptions& options);

// The players a run plays, as (index into the profiles, 1-based player), in the order they are started: the
// profiles in turn. With `shards` > 1, the `shard`-th (1-based) of that many blocks of the list.
std::vector<std::pair<size_t, long long>> CampaignPlayers(size_t profiles, long long players, int shard, int shards);

// torvane-sim --merge: the report of a campaign played as shards, from their folders (each K of N once, the same
// run); its CSV files are those a single run would have written. Returns one of CampaignExit (2: the folders do
// not make one campaign).
int MergeShards(const std::vector<std::string>& shardDirs, const std::string& report,
                const std::vector<std::string>& command);

// A player's seed, from the run's seed, the profile as named and the player's 1-based number: the same player
// plays the same matches whichever worker runs it.
uint64_t PlayerSeed(uint64_t runSeed, const std::string& profile, long long player);

// The cores this process may run on.
int CoreCount();

}  // namespace sim
