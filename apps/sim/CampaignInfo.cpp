/*
 * Turns a run's facts into the KEY=VALUE text of campaign.txt and back. CampaignText writes a
 * fixed heading and then one pair a line, with profiles and shard commands as repeated keys.
 * ReadCampaignFile loads the text and hands it to ParseCampaignText, which returns either the
 * filled RunInfo or a message naming the path and line. Writer and parser share only the key names
 * and the heading, so a key changed in one must change in the other.
 */
#include "CampaignInfo.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

namespace sim {

const char* const kCampaignFileHeading = "# torvane-sim campaign";

namespace {

// snprintf cuts the text to the 40-byte buffer rather than running past it. Fixed(3.14159, 2)
// gives "3.14".
std::string Fixed(double v, int decimals) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// Takes digits only, so a sign, a space or an empty text is refused and `out` is left as it was.
// The 18-digit limit keeps every accepted text within long long, so std::stoll cannot throw here.
bool WholeNumber(const std::string& text, long long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return false;
    out = std::stoll(text);
    return true;
}

}  // namespace

std::string ShellQuoted(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty()) out += ' ';
        // An empty word counts as not plain, so it comes out as '' and keeps its place among the
        // arguments.
        const bool plain = !w.empty() && w.find_first_not_of(
                                             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                             "0123456789-_./:=,+@%") == std::string::npos;
        if (plain) {
            out += w;
            continue;
        }
        out += '\'';
        // A single quote cannot stand inside single quotes, so each one closes the quotes, adds an
        // escaped quote and opens them again: it's becomes 'it'\''s'.
        for (char c : w) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        out += '\'';
    }
    return out;
}

std::string CampaignText(const RunInfo& run) {
    std::string t = std::string(kCampaignFileHeading) + "\nstatus=" + (run.partial ? "partial" : "complete") +
                    "\nseed=" + std::to_string(run.seed) +
                    "\nmatches_per_player=" + std::to_string(run.matchesPerPlayer) +
                    "\nplayers_per_profile=" + std::to_string(run.playersPerProfile) +
                    "\nplayers_planned=" + std::to_string(run.PlayersPlanned()) +
                    "\nplayers_finished=" + std::to_string(run.playersFinished) + "\n";
    for (const auto& p : run.profiles) t += "profile=" + p.text + " " + p.values + "\n";
    // A whole run and a merged report get no shard line. Reading them back leaves `shards` at 0,
    // which is how MergeShards tells them from a shard.
    if (run.shards > 0 && run.shard > 0)
        t += "shard=" + std::to_string(run.shard) + "/" + std::to_string(run.shards) + "\n";
    t += "command=" + run.command + "\n";
    for (const auto& c : run.shardCommands) t += "shard_command=" + c + "\n";
    t += "content=" + run.contentDir + "\ncontent_fingerprint=" + run.contentFingerprint +
         "\nbuild_commit=" + run.buildCommit + "\ncompiler=" + run.compiler +
         "\nlevels=" + std::to_string(run.content.levels) +
         "\ncoins_for_loss=" + std::to_string(run.content.coinsForLoss) + "\nworkers=" + std::to_string(run.workers) +
         "\nwall_seconds=" + Fixed(run.wallSeconds, 2) + "\npeak_worker_memory_mb=" + Fixed(run.peakWorkerMemoryMb, 1) +
         "\n";
    return t;
}

std::variant<RunInfo, std::string> ParseCampaignText(const std::string& text, const std::string& path) {
    RunInfo run;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kCampaignFileHeading)
        return path + ":1: not a campaign.txt of the balance lab";
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        // Only the first '=' parts key from value, so a command line that holds '=' itself comes
        // back whole.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return path + ":" + std::to_string(number) + ": expected KEY=VALUE";
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        auto bad = [&] { return path + ":" + std::to_string(number) + ": " + key + " holds '" + value + "'"; };
        long long n = 0;
        // Stores a whole number in a field of whatever integer type it has; on refused text the
        // field keeps its value and the caller's `ok` turns false.
        auto whole = [&](auto& field) {
            if (!WholeNumber(value, n)) return false;
            field = static_cast<std::remove_reference_t<decltype(field)>>(n);
            return true;
        };
        bool ok = true;
        if (key == "status") {
            ok = value == "complete" || value == "partial";
            run.partial = value == "partial";
        } else if (key == "seed") {
            // The seed has its own check because WholeNumber stops at 18 digits, while the largest
            // uint64_t, 18446744073709551615, has 20.
            ok = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos && value.size() <= 20;
            if (ok) run.seed = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "matches_per_player") {
            ok = whole(run.matchesPerPlayer);
        } else if (key == "players_per_profile") {
            ok = whole(run.playersPerProfile);
        } else if (key == "players_finished") {
            ok = whole(run.playersFinished);
        } else if (key == "profile") {
            const size_t space = value.find(' ');
            // The name ends at the first space and must not be empty. The values after it may be
            // empty, since CampaignText writes the space in any case.
            ok = space != std::string::npos && space > 0;
            if (ok) run.profiles.push_back({value.substr(0, space), value.substr(space + 1)});
        } else if (key == "shard") {
            long long k = 0, total = 0;
            const size_t slash = value.find('/');
            // K counts from 1: 2/4 passes, 0/4 and 5/4 do not. The upper limit on N also keeps
            // both casts to int in range.
            ok = slash != std::string::npos && WholeNumber(value.substr(0, slash), k) &&
                 WholeNumber(value.substr(slash + 1), total) && k >= 1 && k <= total && total <= 100000;
            run.shard = static_cast<int>(k);
            run.shards = static_cast<int>(total);
        } else if (key == "command") {
            run.command = value;
        } else if (key == "shard_command") {
            run.shardCommands.push_back(value);
        } else if (key == "content") {
            run.contentDir = value;
        } else if (key == "content_fingerprint") {
            run.contentFingerprint = value;
        } else if (key == "build_commit") {
            run.buildCommit = value;
        } else if (key == "compiler") {
            run.compiler = value;
        } else if (key == "levels") {
            ok = whole(run.content.levels);
        } else if (key == "coins_for_loss") {
            ok = whole(run.content.coinsForLoss);
        } else if (key == "workers") {
            ok = whole(run.workers);
        } else if (key == "wall_seconds") {
            run.wallSeconds = std::atof(value.c_str());
        } else if (key == "peak_worker_memory_mb") {
            run.peakWorkerMemoryMb = std::atof(value.c_str());
        }  // players_planned is derived; keys of later versions are passed over
        // The first bad value ends the parse and the half-filled run is dropped. A key that never
        // appears is no error: its field keeps the default from RunInfo.
        if (!ok) return bad();
    }
    return run;
}

std::variant<RunInfo, std::string> ReadCampaignFile(const std::string& dir) {
    const std::string path = (std::filesystem::path(dir) / "campaign.txt").string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot be read (not a report of the balance lab?)";
    std::stringstream text;
    text << in.rdbuf();
    return ParseCampaignText(text.str(), path);
}

}  // namespace sim
