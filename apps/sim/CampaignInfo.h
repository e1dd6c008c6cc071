// campaign.txt: what a balance-lab run was (its sizes, profiles, seed, content and build) and how it went. The
// report, the comparison and the merging of shards all read and write it through here.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "CampaignStats.h"

namespace sim {

struct ProfileInfo {
    std::string text;    // as named on the command line
    std::string values;  // the skill it stood for in that build (BotConfig::Describe)
    bool operator==(const ProfileInfo&) const = default;
};

struct RunInfo {
    bool partial = false;  // stopped before every player finished
    uint64_t seed = 1;
    long long matchesPerPlayer = 0;
    long long playersPerProfile = 0;
    long long playersFinished = 0;
    std::vector<ProfileInfo> profiles;
    // Provenance: enough to tell two reports apart later and to make one again.
    std::string command;  // the command line, quoted for a POSIX shell
    std::string contentDir;
    std::string contentFingerprint;  // "sha256:HEX" over the content folder's files
    std::string buildCommit;         // the source's commit ("-modified" when the tree had changes), or "unknown"
    std::string compiler;
    ContentFacts content;
    // How it ran.
    int workers = 0;
    double wallSeconds = 0;
    double peakWorkerMemoryMb = 0;
    int shard = 0;  // a shard's K of N; 0 for a whole run or a merged report
    int shards = 0;
    std::vector<std::string> shardCommands;  // a merged report: the shards' command lines, by K

    long long PlayersPlanned() const { return playersPerProfile * static_cast<long long>(profiles.size()); }
};

// The first line of every campaign.txt: how a folder is known as an earlier report.
extern const char* const kCampaignFileHeading;

std::string CampaignText(const RunInfo& run);
// The run, or what is wrong with the text (the message names `path` and the line).
std::variant<RunInfo, std::string> ParseCampaignText(const std::string& text, const std::string& path);
// Reads DIR/campaign.txt.
std::variant<RunInfo, std::string> ReadCampaignFile(const std::string& dir);

// The words of a command line, each quoted where a POSIX shell would take it apart.
std::string ShellQuoted(const std::vector<std::string>& words);

}  // namespace sim
