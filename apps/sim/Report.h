// The balance lab's report folder: the CSV files, the plots (drawn by gnuplot), index.html and economy.html,
// written into a staging folder that takes the report's name only once it is whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "CampaignInfo.h"
#include "MatchRecord.h"

namespace sim {

// Writes matches.csv, levels.csv, phases.csv, clear_curve.csv, economy.csv, campaign.txt, plots/*.png,
// index.html and economy.html into `dir`. `rows` must be in the fixed order (profile as run, player, match).
// Returns an empty text, or what went wrong.
std::string WriteReport(const std::filesystem::path& dir, const std::vector<MatchRecord>& rows, const RunInfo& run);

// A shard's folder: its matches.csv (its players' rows, in the fixed order) and campaign.txt.
std::string WriteShard(const std::filesystem::path& dir, const std::vector<MatchRecord>& rows, const RunInfo& run);

// The folder the report is staged in before it takes `report`'s name: beside it, so that the rename stays on one
// file system, and hidden.
std::filesystem::path StagingFolder(const std::filesystem::path& report);

// Checks that `report` can be written (its parent exists or can be made; it is missing, empty or an earlier
// report) and makes the staging folder. Returns an empty text, or the problem.
std::string PrepareReport(const std::filesystem::path& report);

// Moves the staged report to its name, replacing an earlier report there. Returns an empty text, or the problem.
std::string PublishReport(const std::filesystem::path& report);

}  // namespace sim
