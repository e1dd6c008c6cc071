// The balance lab's report folder: the CSV files, the plots (drawn by gnuplot) and index.html, written into a
// staging folder that takes the report's name only once it is whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Bot.h"
#include "MatchRecord.h"

namespace sim {

struct RunInfo {
    std::vector<BotConfig> profiles;
    long long matchesPerPlayer = 0;
    long long playersPerProfile = 0;
    uint64_t seed = 1;
    std::string contentDir;
    long long playersFinished = 0;
    bool partial = false;  // stopped before every player finished
    int workers = 0;
    double wallSeconds = 0;
    double peakWorkerMemoryMb = 0;
};

// Writes matches.csv, levels.csv, campaign.txt, plots/*.png and index.html into `dir`. `rows` must be in the
// fixed order (profile as run, player, match). Returns an empty text, or what went wrong.
std::string WriteReport(const std::filesystem::path& dir, const std::vector<MatchRecord>& rows, const RunInfo& run);

// The folder the report is staged in before it takes `report`'s name: beside it, so that the rename stays on one
// file system, and hidden.
std::filesystem::path StagingFolder(const std::filesystem::path& report);

// Checks that `report` can be written (its parent exists or can be made; it is missing, empty or an earlier
// report) and makes the staging folder. Returns an empty text, or the problem.
std::string PrepareReport(const std::filesystem::path& report);

// Moves the staged report to its name, replacing an earlier report there. Returns an empty text, or the problem.
std::string PublishReport(const std::filesystem::path& report);

}  // namespace sim
