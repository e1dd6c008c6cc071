// What the simulator's and the window's command lines share (the script, the store, the content, the seed and
// the trace kinds), and how both turn a script or content error into its message and exit code.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Cli.h"
#include "Session.h"

namespace session {

// --script FILE into `script`, and --save (described by `saveHelp`), --content and --seed into `options`.
void AddSharedOptions(CLI::App& app, std::string& script, SessionOptions& options, const std::string& saveHelp);

// --trace KINDS: the kinds of extra output line the program knows, comma-separated into options.traces.
CLI::Option* AddTraceOption(CLI::App& app, SessionOptions& options, const std::vector<std::string>& kinds);

// The text of a script file, or of standard input for "-"; nullopt when the file cannot be read.
std::optional<std::string> ReadScriptText(const std::string& path);

// Runs `run` and turns a script error or a content error into its message on standard error and its exit
// code (2 and 3), after what the run printed so far.
int ExitCodeOf(const std::function<int()>& run);

}  // namespace session
