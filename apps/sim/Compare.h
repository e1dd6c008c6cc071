// torvane-sim --compare: two campaign reports side by side, per profile, loop and level, with the changes that
// stand out from the noise marked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CampaignStats.h"

namespace sim {

// Prints the changes from report A to report B on standard output; returns the exit code: 0, or 2 (the message
// on standard error) when a folder holds no readable report, or the two differ in sizes, profiles or profile
// values and `allowDifferent` is not set.
int CompareReports(const std::string& a, const std::string& b, bool allowDifferent);

// The tests behind it, the player as the unit: the share of ways of dealing the players of both runs into two
// groups of their sizes that give a statistic at least as far from no change as the runs gave (a permutation
// test; it stops early, by Besag and Clifford's rule, once that share is plainly large). `seed` makes the draws
// the same from run to run.
double WinRateChangeP(const std::vector<PlayerLevel>& a, const std::vector<PlayerLevel>& b, uint64_t seed);
// On the log-rank statistic of the times to clear (players who had not cleared count as censored).
double TimeToClearChangeP(const std::vector<PlayerLevel>& a, const std::vector<PlayerLevel>& b, uint64_t seed);

// Benjamini and Hochberg's adjusted p-values (q-values), in the order given: flagging every q at or below 0.05
// keeps the expected share of false discoveries among the flags at 5% or less.
std::vector<double> BenjaminiHochberg(const std::vector<double>& p);

constexpr double kFalseDiscoveryRate = 0.05;

}  // namespace sim
