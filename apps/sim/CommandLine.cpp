#include "CommandLine.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <tuple>
#include <utility>

#include "Script.h"
#include "platform/content/ContentError.h"

namespace sim {

void AddSharedOptions(CLI::App& app, SimOptions& options, const std::string& saveHelp) {
    app.add_option("--script", options.script, "run the commands of FILE (\"-\" for standard input)")
        ->type_name("FILE");
    app.add_option_function<std::string>(
           "--save", [&options](const std::string& path) { options.savePath = path; }, saveHelp)
        ->type_name("PATH");
    app.add_option("--content", options.contentDir, "the content folder (default: the built-in content)")
        ->type_name("DIR");
    app.add_option("--seed", options.seed, "seed of the shared random generator (default 1)")
        ->type_name("N")
        ->check(cli::WholeNumber());
}

CLI::Option* AddTraceOption(CLI::App& app, SimOptions& options, const std::vector<std::string>& kinds) {
    std::string names;
    for (size_t i = 0; i < kinds.size(); ++i) names += (i ? ", " : "") + kinds[i];
    return app
        .add_option_function<std::vector<std::string>>(
            "--trace",
            [&options](const std::vector<std::string>& given) { options.traces.insert(given.begin(), given.end()); },
            "also print these kinds of line: " + names)
        ->type_name("KINDS")
        ->delimiter(',')
        ->check(cli::OneOf(kinds));
}

namespace {

// "K/N" with 1 <= K <= N: the two numbers, or nothing.
std::optional<std::pair<int, int>> ShardOf(const std::string& text) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string k = text.substr(0, slash), n = text.substr(slash + 1);
    for (const auto& t : {k, n})
        if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    if (std::stoi(k) < 1 || std::stoi(k) > std::stoi(n)) return std::nullopt;
    return std::pair{std::stoi(k), std::stoi(n)};
}

}  // namespace

void AddLabOptions(CLI::App& app, LabOptions& lab, CLI::Option* campaign, CLI::Option* report, CLI::Option* compare) {
    const CLI::Validator shardForm(
        [](std::string& text) {
            return ShardOf(text) ? std::string() : "takes K/N with 1 <= K <= N, found '" + text + "'";
        },
        "K/N");
    auto* shard =
        app.add_option_function<std::string>(
               "--shard", [&lab](const std::string& text) { std::tie(lab.shard, lab.shards) = *ShardOf(text); },
               "play only the K-th of N blocks of the players, into a shard folder for --merge")
            ->type_name("K/N")
            ->check(shardForm);
    auto* merge =
        app.add_option("--merge", lab.merge, "make the report in --report from the shard folders of one campaign")
            ->type_name("SHARD_DIR...")
            ->expected(1, -1);
    auto* allow = app.add_flag("--allow-different", lab.allowDifferent,
                               "let --compare compare reports that differ in sizes, profiles or profile values");
    shard->needs(campaign);
    merge->needs(report);
    merge->excludes(campaign);
    merge->excludes(compare);
    for (const char* name : {"--script", "--bot", "--matches", "--save", "--seed", "--content", "--trace",
                             "--timestamps", "--players", "--profile", "--workers"})
        if (auto* other = app.get_option_no_throw(name)) merge->excludes(other);
    allow->needs(compare);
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
    return buffer.str();
}

int ExitCodeOf(const std::function<int()>& run) {
    try {
        return run();
    } catch (const ScriptError& e) {
        std::cout.flush();
        std::cerr << "script:" << e.line << ": " << e.message << '\n';
        return 2;
    } catch (const platform::ContentError& e) {
        std::cout.flush();
        std::cerr << "content error: " << e.what() << '\n';
        return 3;
    }
}

}  // namespace sim
