// The command-line options and exits the simulator and the window share.
#include "SessionOptions.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "Script.h"
#include "platform/app/ProgramMain.h"
#include "platform/content/ContentError.h"

namespace session {

// Binds the shared options to the caller's variables and gives the run a common error exit.
// Parsing writes through the references passed in, so `script` and `options` must outlive it.
// ReadScriptText takes a path such as the one --script stores, and ExitCodeOf wraps the work
// itself.
void AddSharedOptions(CLI::App& app, std::string& script, SessionOptions& options, const std::string& saveHelp) {
    app.add_option("--script", script, "run the commands of FILE (\"-\" for standard input)")->type_name("FILE");
    app.add_option_function<std::string>(
           "--save", [&options](const std::string& path) { options.savePath = path; }, saveHelp)
        ->type_name("PATH");
    app.add_option("--content", options.contentDir, "the content folder (default: the built-in content)")
        ->type_name("DIR");
    app.add_option("--seed", options.seed, "seed of the shared random generator (default 1)")
        ->type_name("N")
        ->check(cli::WholeNumber());
}

CLI::Option* AddTraceOption(CLI::App& app, SessionOptions& options, const std::vector<std::string>& kinds) {
    std::string names;
    for (size_t i = 0; i < kinds.size(); ++i) names += (i ? ", " : "") + kinds[i];
    // The delimiter splits "a,b" before the check, so each name is tested against `kinds` on its
    // own, and the callback adds to what options.traces already holds.
    return app
        .add_option_function<std::vector<std::string>>(
            "--trace",
            [&options](const std::vector<std::string>& given) { options.traces.insert(given.begin(), given.end()); },
            "also print these kinds of line: " + names)
        ->type_name("KINDS")
        ->delimiter(',')
        ->check(cli::OneOf(kinds));
}

std::optional<std::string> ReadScriptText(const std::string& path) {
    std::stringstream buffer;
    if (path == "-") {
        buffer << std::cin.rdbuf();
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        buffer << in.rdbuf();
    }
    // An empty file gives an empty string; nullopt is kept for a file that does not open.
    return buffer.str();
}

// Exceptions of other types pass through to the caller.
int ExitCodeOf(const std::function<int()>& run) {
    try {
        return run();
    } catch (const ScriptError& e) {
        // Flushed first so that the message follows the run's output when both reach one terminal.
        std::cout.flush();
        std::cerr << "script:" << e.line << ": " << e.message << '\n';
        return 2;
    } catch (const platform::ContentError& e) {
        std::cout.flush();
        std::cerr << platform::ProgramName() << ": content error: " << e.what() << '\n';
        return 3;
    }
}

}  // namespace session
