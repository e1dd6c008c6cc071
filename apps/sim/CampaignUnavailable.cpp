// The browser build's simulator runs on node in one process: it has no worker processes to fork, so the
// balance lab says so instead of running.
#include <iostream>

#include "Campaign.h"

namespace sim {

int RunCampaign(const CampaignOptions&) {
    std::cerr << "torvane-sim: the balance lab plays its players in worker processes, which the web build cannot "
                 "start; run the native torvane-sim for --campaign\n";
    return kCampaignFailed;
}

int MergeShards(const std::vector<std::string>&, const std::string&, const std::vector<std::string>&) {
    std::cerr << "torvane-sim: merging shards draws the report's plots with gnuplot, which the web build cannot "
                 "start; run the native torvane-sim for --merge\n";
    return kCampaignFailed;
}

}  // namespace sim
