// The balance lab's own flags on torvane-sim's command line.
#include "CommandLine.h"

#include <optional>
#include <tuple>
#include <utility>

namespace sim {

namespace {

// "K/N" with 1 <= K <= N: the two numbers, or nothing.
std::optional<std::pair<int, int>> ShardOf(const std::string& text) {
    // Splits at the first slash, so "1/2/3" leaves "2/3" as N and fails the digit test below.
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string k = text.substr(0, slash), n = text.substr(slash + 1);
    // Six digits at most keep std::stoi within int, and digits alone rule out signs and spaces.
    for (const auto& t : {k, n})
        if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    // "3/8" passes as {3, 8}; "0/4" and "5/4" do not. As K is at least 1, N is too.
    if (std::stoi(k) < 1 || std::stoi(k) > std::stoi(n)) return std::nullopt;
    return std::pair{std::stoi(k), std::stoi(n)};
}

}  // namespace

void AddLabOptions(CLI::App& app, LabOptions& lab, CLI::Option* campaign, CLI::Option* report, CLI::Option* compare) {
    // CLI11 takes an empty string as a pass and other text as the error to show.
    const CLI::Validator shardForm(
        [](std::string& text) {
            return ShardOf(text) ? std::string() : "takes K/N with 1 <= K <= N, found '" + text + "'";
        },
        "K/N");
    // The check runs before the callback, so ShardOf has a value when it is dereferenced. The
    // callback holds lab by reference, so lab must outlive the parsing.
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
    // A flag the app has not declared gives null and is passed over, so these must be declared
    // before this call to be excluded.
    for (const char* name : {"--script", "--bot", "--matches", "--save", "--seed", "--content", "--trace",
                             "--timestamps", "--players", "--profile", "--workers"})
        if (auto* other = app.get_option_no_throw(name)) merge->excludes(other);
    allow->needs(compare);
}

}  // namespace sim
