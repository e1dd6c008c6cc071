// torvane-sim --compare: two campaign reports side by side, per profile and level.
#pragma once

#include <string>

namespace sim {

// Prints the changes from report A to report B on standard output; returns the exit code (0, or 2 when a folder
// holds no readable report, with the message on standard error).
int CompareReports(const std::string& a, const std::string& b);

}  // namespace sim
