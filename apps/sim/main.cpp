// torvane-sim: the game without a window, for end-to-end tests, checks by hand and balance runs.
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <iostream>

#include "CommandLine.h"
#include "Simulator.h"
#include "platform/app/ProgramMain.h"

namespace {

constexpr const char* kUsage = R"(usage: torvane-sim [--script FILE | --bot NAME --matches N] [options]

Runs the game headless at 60 frame steps per game-clock second, as fast as the machine allows.
With neither --script nor --bot it plays the built-in demo.

  --script FILE        run the commands of FILE ("-" for standard input)
  --bot NAME           a bot (idle, basic) plays the player's side ...
  --matches N          ... for N matches
  --save PATH          the save store file, created when missing (default: a fresh in-memory store)
  --seed N             seed of the shared random generator (default 1)
  --content DIR        the content folder (default: the built-in content)
  --trace KINDS        also print these kinds of line, comma-separated: sfx, fx, anim
  --timestamps         start every output line with [F], F the frame number since the run started
  --help               this text

Exit codes: 0 the run ended normally, 2 bad usage or a script error, 3 a content error,
4 an unexpected error (named in one line on standard error).
)";

int Usage(const std::string& problem) {
    std::cerr << "torvane-sim: " << problem << "\n\n" << kUsage;
    return 2;
}

}  // namespace

static int Main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    sim::SimOptions options;
    bool matchesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--timestamps") {
            options.timestamps = true;
        } else if (std::string problem; sim::ParseSharedOption(arg, value, options, problem)) {
            if (!problem.empty()) return Usage(problem);
        } else if (arg == "--bot" || arg == "--matches") {
            const char* v = value();
            if (!v) return Usage(arg + " needs a value");
            if (arg == "--bot") {
                options.bot = v;
            } else {
                if (!sim::ParseWholeNumber(v, options.matches) || options.matches < 1)
                    return Usage("--matches needs a whole number of 1 or more, found '" + std::string(v) + "'");
                matchesGiven = true;
            }
        } else {
            return Usage("unknown option '" + arg + "'");
        }
    }
    if (!options.script.empty() && !options.bot.empty()) return Usage("--script and --bot cannot be used together");
    if (!options.bot.empty() && !matchesGiven) return Usage("--bot needs --matches N");
    if (options.bot.empty() && matchesGiven) return Usage("--matches goes with --bot");
    if (!options.bot.empty() && options.bot != "idle" && options.bot != "basic")
        return Usage("unknown bot '" + options.bot + "' (idle, basic)");
    options.progress = !options.bot.empty() && isatty(STDERR_FILENO);
    sim::Simulator simulator(std::move(options));
    return simulator.Run();
}

int main(int argc, char** argv) {
    return platform::RunProgram("torvane-sim", [&] { return Main(argc, argv); });
}
