// The balance lab's flags on torvane-sim's command line (the options torvane-sim shares with the window are
// the session's: SessionOptions.h).
#pragma once

#include <string>
#include <vector>

#include "Cli.h"

namespace sim {

// The balance lab's flags beyond --campaign and --compare: where they are given, what they need and exclude.
struct LabOptions {
    int shard = 0;  // --shard K/N
    int shards = 0;
    std::vector<std::string> merge;  // --merge SHARD_DIR...
    bool allowDifferent = false;     // --allow-different
};
// Declares --shard (with `campaign`), --merge (with `report`, not with `campaign` or `compare`) and
// --allow-different (with `compare`).
void AddLabOptions(CLI::App& app, LabOptions& lab, CLI::Option* campaign, CLI::Option* report, CLI::Option* compare);

}  // namespace sim
