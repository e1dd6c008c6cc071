// torvane-sim --merge: a campaign played as shards (on one machine or many) becomes one report. The shards must
// be the N blocks of one run: the same seed, sizes, profiles, content and build, each K once; their rows, put in
// the fixed order, are the rows a single run would have written.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <variant>

#include "Campaign.h"
#include "CampaignInfo.h"
#include "MatchRecord.h"
#include "Report.h"

namespace sim {
namespace {

// One input folder as read. `dir` is kept for the messages, and `rows` is emptied into the merged
// list once the shard has passed its checks.
struct Shard {
    std::string dir;
    RunInfo run;
    std::vector<MatchRecord> rows;
};

// What makes two shards parts of one campaign; empty when they agree, else the first difference.
std::string Difference(const RunInfo& a, const RunInfo& b) {
    // Builds, for example, "the seed (1 against 2)".
    auto differ = [](const std::string& what, const std::string& x, const std::string& y) {
        return what + " (" + x + " against " + y + ")";
    };
    if (a.shards != b.shards) return differ("the number of shards", std::to_string(a.shards), std::to_string(b.shards));
    if (a.seed != b.seed) return differ("the seed", std::to_string(a.seed), std::to_string(b.seed));
    if (a.matchesPerPlayer != b.matchesPerPlayer)
        return differ("the matches a player", std::to_string(a.matchesPerPlayer), std::to_string(b.matchesPerPlayer));
    if (a.playersPerProfile != b.playersPerProfile)
        return differ("the players a profile", std::to_string(a.playersPerProfile),
                      std::to_string(b.playersPerProfile));
    // Compares names and values, in order: the same profile name with other skill values is a
    // difference, and so is the same set listed in another order.
    if (a.profiles != b.profiles) return "the profiles or their values";
    if (a.contentFingerprint != b.contentFingerprint)
        return differ("the content", a.contentFingerprint, b.contentFingerprint);
    if (a.buildCommit != b.buildCommit) return differ("the build", a.buildCommit, b.buildCommit);
    if (a.compiler != b.compiler) return differ("the compiler", a.compiler, b.compiler);
    return {};
}

}  // namespace

// Reads every folder, checks that together they form one campaign, and only then touches the
// report folder, so a refused merge writes nothing. Refusals return 2; trouble with writing the
// report returns kCampaignFailed.
int MergeShards(const std::vector<std::string>& dirs, const std::string& report,
                const std::vector<std::string>& command) {
    auto refuse = [](const std::string& message) {
        std::cerr << "torvane-sim: --merge: " << message << '\n';
        return 2;
    };
    std::vector<Shard> shards;
    for (const auto& dir : dirs) {
        auto run = ReadCampaignFile(dir);
        if (auto* problem = std::get_if<std::string>(&run)) return refuse(*problem);
        if (std::get<RunInfo>(run).shards == 0)
            return refuse(dir +
                          " is no shard (its campaign.txt has no shard=K/N line); merge the folders that "
                          "--campaign ... --shard K/N wrote");
        auto rows = ReadMatchesCsv((std::filesystem::path(dir) / "matches.csv").string());
        if (auto* problem = std::get_if<std::string>(&rows)) return refuse(*problem);
        shards.push_back({dir, std::move(std::get<RunInfo>(run)), std::move(std::get<0>(rows))});
    }
    // Sorting by K makes the result independent of the order the folders were named in, and puts
    // shardCommands in K order.
    std::sort(shards.begin(), shards.end(), [](const Shard& a, const Shard& b) { return a.run.shard < b.run.shard; });
    // A reference into `shards`, so the vector must not grow or be reordered from here on.
    const RunInfo& first = shards.front().run;
    std::map<int, std::string> seen;
    for (const auto& s : shards) {
        // Comparing each shard with the first is enough: shards that all equal the first also
        // equal each other.
        if (std::string d = Difference(first, s.run); !d.empty())
            return refuse(shards.front().dir + " and " + s.dir + " are shards of different campaigns: " + d);
        // emplace leaves an existing entry alone, so on a repeated K `it->second` still names the
        // earlier folder.
        if (auto [it, fresh] = seen.emplace(s.run.shard, s.dir); !fresh)
            return refuse("shard " + std::to_string(s.run.shard) + "/" + std::to_string(s.run.shards) +
                          " is given twice: " + it->second + " and " + s.dir);
    }
    // The parser allows only K from 1 to N, so with no K repeated and none missing the shards are
    // exactly 1 to N. Given 1 and 3 of 3, this reports 2/3.
    for (int k = 1; k <= first.shards; ++k)
        if (!seen.count(k))
            return refuse("shard " + std::to_string(k) + "/" + std::to_string(first.shards) +
                          " is missing; a report needs every shard of the campaign");

    // Every row belongs to a player of its shard's block; a player that finished has all its matches.
    std::vector<std::string> profiles;
    for (const auto& p : first.profiles) profiles.push_back(p.text);
    // An unknown name gives profiles.size(), one past the last index. No pair in a block has that
    // index, so such a row is refused below.
    auto profileIndex = [&](const std::string& name) {
        return static_cast<size_t>(std::find(profiles.begin(), profiles.end(), name) - profiles.begin());
    };
    // The copy keeps what Difference found equal in all shards; the fields that tell how a single
    // shard ran are reset here and gathered again in the loop.
    RunInfo merged = first;
    merged.shard = merged.shards = 0;
    merged.command = ShellQuoted(command);
    merged.shardCommands.clear();
    merged.playersFinished = 0;
    merged.workers = 0;
    merged.wallSeconds = merged.peakWorkerMemoryMb = 0;
    std::vector<MatchRecord> rows;
    for (auto& s : shards) {
        std::set<std::pair<size_t, long long>> block;
        // The block is worked out again from K and N rather than taken from the shard's rows, so
        // rows put in the wrong folder are noticed.
        for (const auto& p : CampaignPlayers(profiles.size(), first.playersPerProfile, s.run.shard, s.run.shards))
            block.insert(p);
        std::map<std::pair<size_t, long long>, long long> matches;
        for (const auto& r : s.rows) {
            const auto player = std::pair{profileIndex(r.profile), static_cast<long long>(r.player)};
            if (!block.count(player))
                return refuse(s.dir + ": player " + std::to_string(r.player) + " of '" + r.profile +
                              "' is not one of shard " + std::to_string(s.run.shard) + "'s players");
            ++matches[player];
        }
        // Only players with at least one row are counted. One with 20 of 50 matches is refused,
        // while one with no rows is simply left out of playersFinished.
        for (const auto& [player, count] : matches)
            if (count != first.matchesPerPlayer)
                return refuse(s.dir + ": player " + std::to_string(player.second) + " of '" + profiles[player.first] +
                              "' has " + std::to_string(count) + " of " + std::to_string(first.matchesPerPlayer) +
                              " matches");
        merged.partial = merged.partial || s.run.partial;
        merged.playersFinished += static_cast<long long>(matches.size());
        merged.workers += s.run.workers;
        // Wall times are not added up: shards of 100 and 140 seconds give 140. Memory is a peak
        // for one worker, so the largest counts too, while the worker counts are summed.
        merged.wallSeconds = std::max(merged.wallSeconds, s.run.wallSeconds);
        merged.peakWorkerMemoryMb = std::max(merged.peakWorkerMemoryMb, s.run.peakWorkerMemoryMb);
        merged.shardCommands.push_back(s.run.command);
        for (auto& r : s.rows) rows.push_back(std::move(r));
    }
    // Orders by the profile's place in the campaign's list, not by its name, then by player and
    // match, whatever shard a row came from.
    std::stable_sort(rows.begin(), rows.end(), [&](const MatchRecord& a, const MatchRecord& b) {
        const size_t pa = profileIndex(a.profile), pb = profileIndex(b.profile);
        if (pa != pb) return pa < pb;
        return a.player != b.player ? a.player < b.player : a.match < b.match;
    });

    if (std::string problem = PrepareReport(report); !problem.empty()) {
        std::cerr << "torvane-sim: " << problem << '\n';
        return kCampaignFailed;
    }
    // The report is built in the staging folder and published only if all of it was written.
    std::string problem = WriteReport(StagingFolder(report), rows, merged);
    if (problem.empty()) problem = PublishReport(report);
    if (!problem.empty()) {
        std::error_code ignored;
        // The error code overload keeps a failed clean-up from throwing, so the first problem is
        // still the one printed.
        std::filesystem::remove_all(StagingFolder(report), ignored);
        std::cerr << "torvane-sim: the report: " << problem << '\n';
        return kCampaignFailed;
    }
    std::cerr << "merge: " << shards.size() << " shards, " << rows.size() << " matches of " << merged.playersFinished
              << " players" << (merged.partial ? " (partial: a shard was stopped)" : "") << "; report in " << report
              << '\n';
    return kCampaignDone;
}

}  // namespace sim
