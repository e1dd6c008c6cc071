// torvane-sim: the game without a window, for end-to-end tests, checks by hand and balance runs.
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <iostream>
#include <sstream>

#include "Campaign.h"
#include "CommandLine.h"
#include "Compare.h"
#include "Simulator.h"

namespace {

constexpr const char* kUsage = R"(usage: torvane-sim [--script FILE | --bot NAME --matches N] [options]
       torvane-sim --campaign MATCHES --players P --profile NAME[,NAME...] --report DIR [--workers W]
                   [--content DIR] [--seed S]
       torvane-sim --compare DIR_A DIR_B

Runs the game headless at 60 frame steps per game-clock second, as fast as the machine allows.
With neither --script nor --bot it plays the built-in demo.

  --script FILE        run the commands of FILE ("-" for standard input)
  --bot NAME           a bot plays the player's side (idle, basic, novice, average, expert, or
                       NAME:reaction=S,answer=F,attack=R,buy=POLICY) ...
  --matches N          ... for N matches
  --save PATH          the save store file, created when missing (default: a fresh in-memory store)
  --seed N             seed of the shared random generator (default 1)
  --content DIR        the content folder (default: the built-in content)
  --trace KINDS        also print these kinds of line, comma-separated: sfx, fx, anim
  --timestamps         start every output line with [F], F the frame number since the run started
  --campaign MATCHES   the balance lab: every player plays MATCHES matches from a fresh save
  --players P          players per profile
  --profile NAMES      the bots that play, comma-separated
  --report DIR         the report folder: matches.csv, levels.csv, plots/, index.html
  --workers W          worker processes (default: one per core)
  --compare A B        print the changes from report A to report B
  --help               this text

Exit codes: 0 the run ended normally, 1 a campaign's report could not be written or a player failed,
2 bad usage or a script error, 3 a content error, 130 a campaign stopped by Ctrl-C (partial report).
)";

int Usage(const std::string& problem) {
    std::cerr << "torvane-sim: " << problem << "\n\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    sim::SimOptions options;
    sim::CampaignOptions campaign;
    bool matchesGiven = false, campaignGiven = false;
    std::string profiles;
    std::vector<std::string> compare;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--compare") {
            const char* a = value();
            const char* b = value();
            if (!a || !b) return Usage("--compare needs two report folders");
            compare = {a, b};
        } else if (arg == "--campaign" || arg == "--players" || arg == "--workers") {
            const char* v = value();
            long long n = 0;
            if (!v || !sim::ParseWholeNumber(v, n) || n < 1)
                return Usage(arg + " needs a whole number of 1 or more" + (v ? ", found '" + std::string(v) + "'" : ""));
            if (arg == "--campaign") campaign.matches = n, campaignGiven = true;
            else if (arg == "--players") campaign.players = n;
            else campaign.workers = static_cast<int>(std::min<long long>(n, 4096));
        } else if (arg == "--profile" || arg == "--report") {
            const char* v = value();
            if (!v) return Usage(arg + " needs a value");
            (arg == "--profile" ? profiles : campaign.report) = v;
        } else if (arg == "--timestamps") {
            options.timestamps = true;
        } else if (std::string problem; sim::ParseSharedOption(arg, value, options, problem)) {
            if (!problem.empty()) return Usage(problem);
        } else if (arg == "--bot" || arg == "--matches" || arg == "--trace") {
            const char* v = value();
            if (!v) return Usage(arg + " needs a value");
            if (arg == "--bot") {
                options.bot = v;
            } else if (arg == "--matches") {
                if (!sim::ParseWholeNumber(v, options.matches) || options.matches < 1)
                    return Usage("--matches needs a whole number of 1 or more, found '" + std::string(v) + "'");
                matchesGiven = true;
            } else {
                std::stringstream kinds(v);
                std::string kind;
                while (std::getline(kinds, kind, ',')) {
                    if (kind != "sfx" && kind != "fx" && kind != "anim")
                        return Usage("--trace takes sfx, fx and anim, found '" + kind + "'");
                    options.traces.insert(kind);
                }
            }
        } else {
            return Usage("unknown option '" + arg + "'");
        }
    }
    if (!compare.empty()) return sim::CompareReports(compare[0], compare[1]);
    if (campaignGiven) {
        if (campaign.players < 1 || profiles.empty() || campaign.report.empty())
            return Usage("--campaign needs --players P, --profile NAME[,NAME...] and --report DIR");
        auto specs = sim::SplitBotSpecs(profiles);
        if (auto* problem = std::get_if<std::string>(&specs)) return Usage("--profile: " + *problem);
        for (const auto& text : std::get<0>(specs)) {
            auto spec = sim::ParseBotSpec(text);
            if (auto* problem = std::get_if<std::string>(&spec)) return Usage("--profile: " + *problem);
            for (const auto& earlier : campaign.profiles)
                if (earlier.text == text) return Usage("--profile names '" + text + "' twice");
            campaign.profiles.push_back(std::get<sim::BotSpec>(spec));
        }
        campaign.contentDir = options.contentDir;
        campaign.seed = options.seed;
        campaign.progress = isatty(STDERR_FILENO);
        return sim::RunCampaign(campaign);
    }
    if (!options.script.empty() && !options.bot.empty()) return Usage("--script and --bot cannot be used together");
    if (!options.bot.empty() && !matchesGiven) return Usage("--bot needs --matches N");
    if (options.bot.empty() && matchesGiven) return Usage("--matches goes with --bot");
    if (!options.bot.empty()) {
        if (auto spec = sim::ParseBotSpec(options.bot); auto* problem = std::get_if<std::string>(&spec))
            return Usage(*problem);
    }
    options.progress = !options.bot.empty() && isatty(STDERR_FILENO);
    sim::Simulator simulator(std::move(options));
    return simulator.Run();
}
