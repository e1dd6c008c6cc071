// What torvane-sim and the window program share on their command lines and at their exits.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Cli.h"
#include "Simulator.h"

namespace sim {

// The options both programs take: --script, --save (described by `saveHelp`), --content and --seed.
void AddSharedOptions(CLI::App& app, SimOptions& options, const std::string& saveHelp);

// --trace KINDS: the kinds of extra output line the program knows, comma-separated into options.traces.
CLI::Option* AddTraceOption(CLI::App& app, SimOptions& options, const std::vector<std::string>& kinds);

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

// The text of a script file, or of standard input for "-"; nullopt when the file cannot be read.
std::optional<std::string> ReadScriptText(const std::string& path);

// Runs `run` and turns a script error or a content error into its message on standard error and its exit
// code (2 and 3), after what the run printed so far.
int ExitCodeOf(const std::function<int()>& run);

}  // namespace sim
