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

// The text of a script file, or of standard input for "-"; nullopt when the file cannot be read.
std::optional<std::string> ReadScriptText(const std::string& path);

// Runs `run` and turns a script error or a content error into its message on standard error and its exit
// code (2 and 3), after what the run printed so far.
int ExitCodeOf(const std::function<int()>& run);

}  // namespace sim
