// torvane-sim: the game without a window, for end-to-end tests, checks by hand and balance runs.
#include <unistd.h>

#include <iostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "Campaign.h"
#include "CommandLine.h"
#include "Compare.h"
#include "SessionOptions.h"
#include "Simulator.h"
#include "platform/app/ProgramMain.h"

namespace {

constexpr const char* kUsage = R"(torvane-sim [--script FILE | --bot NAME --matches N] [options]
       torvane-sim --campaign MATCHES --players P --profile NAME[,NAME...] --report DIR [--workers W]
                   [--content DIR] [--seed S] [--shard K/N]
       torvane-sim --merge SHARD_DIR... --report DIR
       torvane-sim --compare DIR_A DIR_B [--allow-different])";

constexpr const char* kDescription =
    R"(Runs the game headless at 60 frame steps per game-clock second, as fast as the machine allows.
With neither --script nor --bot it plays the built-in demo: the basic bot plays three matches.)";

// Built at run time because the profile table comes from the bots' own code, which keeps the help
// in step with the profiles that exist.
std::string Footer() {
    return "Bots: idle, basic, or a profile; basic and the profiles take parameters after a colon,\n"
           "NAME:reaction=SECONDS,answer=SHARE,attack=PER_SECOND,buy=none|cheapest|health|power.\n"
           "Profiles:\n" +
           sim::ProfileTable() +
           "\nExit codes: 0 the run ended normally, 1 a campaign's report could not be written or a player failed,\n"
           "2 bad usage or a script error, 3 a content error, 4 an unexpected error (named in one line on standard\n"
           "error), 130 a campaign stopped by Ctrl-C (partial report).";
}

}  // namespace

// Declares the options, then the rules on which may be combined, then parses, and last picks one
// mode: merge, compare, campaign, or a Simulator run for scripts, bots, replays and the demo. The
// option variables are bound by reference, so they hold the user's values only after cli::Parse.
static int Main(int argc, char** argv) {
    // Unties the C++ streams from C stdio for speed. Output written with printf would no longer
    // keep its order with std::cout.
    std::ios::sync_with_stdio(false);
    sim::SimOptions options;
    sim::CampaignOptions campaign;
    std::string profiles;
    std::vector<std::string> compare;
    sim::LabOptions lab;

    auto parser = cli::MakeApp("torvane-sim", kUsage, kDescription, Footer());
    // The options belong to the parser, so it must outlive every option pointer below.
    CLI::App& app = *parser;
    session::AddSharedOptions(app, options.script, options,
                              "the save store file, created when missing (default: a fresh in-memory store)");
    auto* bot =
        app.add_option("--bot", options.bot, "a bot plays the player's side (see Bots below) ...")->type_name("NAME");
    auto* matches =
        app.add_option("--matches", options.matches, "... for N matches")->type_name("N")->check(cli::WholeNumber(1));
    auto* trace = session::AddTraceOption(app, options, {"sfx", "fx", "anim"});
    auto* timestamps = app.add_flag("--timestamps", options.timestamps,
                                    "start every output line with [F], F the frame number since the run started");
    auto* campaignFlag = app.add_option("--campaign", campaign.matches,
                                        "the balance lab: every player plays MATCHES matches from a fresh save")
                             ->type_name("MATCHES")
                             ->check(cli::WholeNumber(1));
    auto* players = app.add_option("--players", campaign.players, "players per profile")
                        ->type_name("P")
                        ->check(cli::WholeNumber(1));
    // Kept as one string because a bot's own parameters are separated by commas too, as in
    // basic:reaction=0.2,attack=1. SplitBotConfigs, not the option parser, decides which commas
    // divide bots.
    auto* profile =
        app.add_option("--profile", profiles, "the bots that play the campaign, comma-separated")->type_name("NAMES");
    auto* report =
        app.add_option("--report", campaign.report, "the report folder: matches.csv, levels.csv, plots/, index.html")
            ->type_name("DIR");
    auto* workers = app.add_option("--workers", campaign.workers, "worker processes (default: one per core)")
                        ->type_name("W")
                        ->check(cli::WholeNumber(1, 4096));
    // Exactly two values are required, so a non-empty `compare` has both entries that the call to
    // CompareReports reads.
    auto* compareFlag = app.add_option("--compare", compare, "print the changes from report A to report B")
                            ->option_text("A B")
                            ->expected(2);
    sim::AddLabOptions(app, lab, campaignFlag, report, compareFlag);
    auto* record = app.add_option("--record", options.recordDir,
                                  "write each match's replay into DIR (match-0001.replay, ...), and a `replay: FILE` "
                                  "line where the match ends")
                       ->type_name("DIR");
    auto* replay = app.add_option("--replay", options.replayFile,
                                  "play the replay in FILE (its code or link; the last line of a file of several) "
                                  "and print what its match printed; a folder: each of its replays in turn")
                       ->type_name("FILE");
    // An exclusion works in both directions, so each pair has to be stated only once.
    for (auto* o : {campaignFlag, compareFlag, replay}) record->excludes(o);
    for (auto* o : {campaignFlag, compareFlag, bot, matches, app.get_option("--script"), app.get_option("--save"),
                    app.get_option("--seed")})
        replay->excludes(o);
    // A need works in one direction only, so it takes two calls to make --bot and --matches
    // require each other.
    bot->needs(matches);
    matches->needs(bot);
    bot->excludes(app.get_option("--script"));
    // --workers needs a campaign, but the campaign does not need it. --report is missing from this
    // list because --merge uses it as well; that rule is checked by hand after parsing.
    for (auto* o : {players, profile, workers}) o->needs(campaignFlag);
    for (auto* o : {players, profile, report}) campaignFlag->needs(o);
    // --seed and --content are left out on purpose: a campaign takes both, and they are copied
    // into its options below.
    for (auto* o : {bot, matches, trace, timestamps, app.get_option("--script"), app.get_option("--save")})
        campaignFlag->excludes(o);
    for (auto* o : {campaignFlag, bot, matches, trace, timestamps, app.get_option("--script"), app.get_option("--save"),
                    app.get_option("--content"), app.get_option("--seed")})
        compareFlag->excludes(o);
    // A value here means that the run is already over, and it is the exit code.
    if (auto exit = cli::Parse(app, argc, argv)) return *exit;

    // An option pointer tests true when the user gave the option, whatever its value.
    if (*report && !*campaignFlag && lab.merge.empty())
        return cli::BadUsage(app, "--report needs --campaign or --merge");
    // The whole command line, program name included, is passed on to the merge and the campaign.
    const std::vector<std::string> commandLine(argv, argv + argc);
    if (!lab.merge.empty()) return sim::MergeShards(lab.merge, campaign.report, commandLine);
    if (!compare.empty()) return sim::CompareReports(compare[0], compare[1], lab.allowDifferent);
    if (*campaignFlag) {
        // The result is either the list or a text naming the problem, so the text is tested first.
        // Every profile is checked this way before RunCampaign starts.
        auto configs = sim::SplitBotConfigs(profiles);
        if (auto* problem = std::get_if<std::string>(&configs)) return cli::BadUsage(app, "--profile: " + *problem);
        for (const auto& text : std::get<0>(configs)) {
            auto config = sim::ParseBotConfig(text);
            if (auto* problem = std::get_if<std::string>(&config)) return cli::BadUsage(app, "--profile: " + *problem);
            // Duplicates are matched by exact text: "basic,basic" is refused, while the same bot
            // with different parameters counts as another profile.
            for (const auto& earlier : campaign.profiles)
                if (earlier.text == text) return cli::BadUsage(app, "--profile names '" + text + "' twice");
            campaign.profiles.push_back(std::get<sim::BotConfig>(config));
        }
        campaign.contentDir = options.contentDir;
        campaign.seed = options.seed;
        // The progress display is switched on only when standard error is a terminal, so that
        // redirected output stays free of it.
        campaign.progress = isatty(STDERR_FILENO);
        campaign.shard = lab.shard;
        campaign.shards = lab.shards;
        campaign.command = commandLine;
        return sim::RunCampaign(campaign);
    }
    // Only the check matters here and the parsed result is dropped; the simulator builds its bot
    // from the text later. A bad name is thus reported as a usage error before the game boots.
    if (*bot) {
        if (auto config = sim::ParseBotConfig(options.bot); auto* problem = std::get_if<std::string>(&config))
            return cli::BadUsage(app, "--bot: " + *problem);
    }
    // The built-in demo picks its bot later, inside Run, so the name is still empty here and the
    // demo shows no bar. This must stay ahead of the move below, which empties `options`.
    options.progress = !options.bot.empty() && isatty(STDERR_FILENO);
    sim::Simulator simulator(std::move(options));
    return simulator.Run();
}

int main(int argc, char** argv) {
    return platform::RunProgram("torvane-sim", [&] { return Main(argc, argv); });
}
