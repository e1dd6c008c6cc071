// A change counts as more than noise when it exceeds twice the standard error of the difference, taken from
// the spread between the players of each run: about a 95% chance that the tuning, not luck, moved it.
#include "Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <variant>

#include "CampaignStats.h"
#include "MatchRecord.h"

namespace sim {
namespace {

// One loaded side of the comparison: the folder name as given, for the heading, and statistics
// recomputed from its rows.
struct Report {
    std::string dir;
    std::string status;  // complete or partial, from campaign.txt
    CampaignStats stats;
};

// Rebuilds the statistics from matches.csv instead of reading levels.csv, because the noise
// estimate needs figures per player. The string alternative of the result is the message from
// ReadMatchesCsv.
std::variant<Report, std::string> Load(const std::string& dir) {
    auto rows = ReadMatchesCsv((std::filesystem::path(dir) / "matches.csv").string());
    if (auto* problem = std::get_if<std::string>(&rows)) return *problem;
    Report report;
    report.dir = dir;
    // A missing campaign.txt is no error: the loop reads nothing, status stays empty and the
    // heading just lacks its "(partial)" mark.
    std::ifstream campaign(std::filesystem::path(dir) / "campaign.txt");
    for (std::string line; std::getline(campaign, line);)
        if (line.rfind("status=", 0) == 0) report.status = line.substr(7);
    // Collects each profile at its first row, so rows for b, a, b give the order b, a.
    std::vector<std::string> profiles;  // in the order of the rows, which is the run's
    for (const auto& r : std::get<0>(rows))
        if (std::find(profiles.begin(), profiles.end(), r.profile) == profiles.end()) profiles.push_back(r.profile);
    report.stats = ComputeStats(std::get<0>(rows), profiles);
    return report;
}

// The pointer leads into s.levels, so it is valid while those statistics live unchanged. Null
// means that the profile has no entry for this level.
const LevelStats* Find(const CampaignStats& s, const std::string& profile, int level) {
    for (const auto& l : s.levels)
        if (l.profile == profile && l.level == level) return &l;
    return nullptr;
}

bool Beyond(double change, const Estimate& a, const Estimate& b) {
    // With fewer than two players the error is 0 and stands for "unknown". Without this test a
    // lone player's slightest change would count as larger than the noise.
    if (a.count < 2 || b.count < 2) return false;
    // Errors of independent runs add as squares. Errors of 0.03 and 0.04 give 0.05, so the noise
    // is 0.10: a change of 0.12 is marked and one of 0.08 is not.
    const double noise = 2 * std::sqrt(a.error * a.error + b.error * b.error);
    return std::fabs(change) > noise;
}

// The format must take exactly one double. Text beyond 47 characters is cut off.
std::string Format(const char* format, double v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// Fills on the left by default, which lines numbers up at their right edge; `left` puts the text
// first, as for profile names. Text that is already wide enough comes back whole.
std::string Pad(const std::string& text, size_t width, bool left = false) {
    if (text.size() >= width) return text;
    return left ? text + std::string(width - text.size(), ' ') : std::string(width - text.size(), ' ') + text;
}

}  // namespace

int CompareReports(const std::string& dirA, const std::string& dirB) {
    auto loadedA = Load(dirA);
    auto loadedB = Load(dirB);
    // Both folders are read before this check, and A is tested first, so with two bad folders the
    // message is about A.
    for (auto* loaded : {&loadedA, &loadedB}) {
        if (auto* problem = std::get_if<std::string>(loaded)) {
            std::cerr << "torvane-sim: --compare: " << *problem << '\n';
            return 2;
        }
    }
    const Report& a = std::get<Report>(loadedA);
    const Report& b = std::get<Report>(loadedB);
    std::cout << "A: " << a.dir << (a.status == "partial" ? " (partial)" : "") << "\nB: " << b.dir
              << (b.status == "partial" ? " (partial)" : "") << "\n\n";

    // Starts at 7, the length of the heading "profile", and grows to the longest name in A.
    size_t width = 7;
    for (const auto& p : a.stats.profiles) width = std::max(width, p.size());
    std::cout << Pad("profile", width, true)
              << "  level   won A   won B     change   to clear A  to clear B    change\n";
    bool any = false;
    for (const auto& profile : a.stats.profiles) {
        if (std::find(b.stats.profiles.begin(), b.stats.profiles.end(), profile) == b.stats.profiles.end()) {
            std::cout << Pad(profile, width, true) << "  only in A\n";
            continue;
        }
        // The highest level that either report has for this profile, so a campaign that got
        // further in B still shows its extra levels, with "-" on A's side.
        int maxLevel = 0;
        for (const auto* s : {&a.stats, &b.stats})
            for (const auto& l : s->levels)
                if (l.profile == profile) maxLevel = std::max(maxLevel, l.level);
        for (int level = 1; level <= maxLevel; ++level) {
            const LevelStats* la = Find(a.stats, profile, level);
            const LevelStats* lb = Find(b.stats, profile, level);
            if (!la && !lb) continue;
            std::string line = Pad(profile, width, true) + "  " + Pad(std::to_string(level), 5);
            // The rate pools the matches of all players, while the noise test below uses the
            // spread of the players' own rates. The lambda needs a non-null entry with matches in
            // it.
            auto rate = [](const LevelStats* l) { return static_cast<double>(l->wins) / l->matches; };
            line += "  " + Pad(la ? Format("%.1f%%", 100 * rate(la)) : "-", 6);
            line += "  " + Pad(lb ? Format("%.1f%%", 100 * rate(lb)) : "-", 6);
            if (la && lb) {
                // The change is B minus A as a fraction: 0.400 against 0.465 prints "+6.5 pts",
                // while Beyond compares the unscaled 0.065 with errors in the same unit.
                const double change = rate(lb) - rate(la);
                const bool marked = Beyond(change, la->winRate, lb->winRate);
                any = any || marked;
                line += "  " + Pad(Format("%+.1f pts", 100 * change), 9) + (marked ? " *" : "  ");
            } else {
                // Takes up the same width as a change and its mark, so the clearing columns stay
                // aligned.
                line += "  " + Pad("", 9) + "  ";
            }
            // Accepts a null entry. With no clearing player the mean is 0, which would read as a
            // level cleared in no matches, so "-" is shown.
            auto clear = [](const LevelStats* l) {
                return l && l->cleared() > 0 ? Format("%.1f", l->matchesToClear.mean) : std::string("-");
            };
            line += "  " + Pad(clear(la), 10) + "  " + Pad(clear(lb), 10);
            // A difference needs a clearing player on both sides; Beyond then demands two on each
            // before it marks the change.
            if (la && lb && la->cleared() > 0 && lb->cleared() > 0) {
                const double change = lb->matchesToClear.mean - la->matchesToClear.mean;
                const bool marked = Beyond(change, la->matchesToClear, lb->matchesToClear);
                any = any || marked;
                line += "  " + Pad(Format("%+.1f", change), 8) + (marked ? " *" : "");
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            std::cout << line << '\n';
        }
    }
    for (const auto& profile : b.stats.profiles)
        if (std::find(a.stats.profiles.begin(), a.stats.profiles.end(), profile) == a.stats.profiles.end())
            std::cout << Pad(profile, width, true) << "  only in B\n";
    std::cout << "\n* larger than the noise: more than twice the standard error of the change, from the spread "
                 "between the players\n";
    if (!any) std::cout << "no change is larger than the noise\n";
    return 0;
}

}  // namespace sim
