// What torvane-sim and the window program share on their command lines and at their exits.
#pragma once

#include <functional>
#include <optional>
#include <vector>
#include <string>

#include "Simulator.h"

namespace sim {

// A whole number of 0 or more that is the whole text; false for anything else.
bool ParseWholeNumber(const char* text, long long& out);

// The options both programs take: --script, --save, --content, --seed and --trace (of the given kinds).
// Returns false when `arg` is none of them. Otherwise takes its value through `value` (nullptr when the
// command line ends) and leaves `problem` empty, or names what is wrong with the value.
bool ParseSharedOption(const std::string& arg, const std::function<const char*()>& value, SimOptions& options,
                       std::string& problem, const std::vector<std::string>& traceKinds = {"sfx", "fx", "anim"});

// The text of a script file, or of standard input for "-"; nullopt when the file cannot be read.
std::optional<std::string> ReadScriptText(const std::string& path);

// Runs `run` and turns a script error or a content error into its message on standard error and its exit
// code (2 and 3), after what the run printed so far.
int ExitCodeOf(const std::function<int()>& run);

}  // namespace sim
