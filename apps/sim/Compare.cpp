// A change is flagged when it stands out from the noise between players: each cell (profile, loop and level;
// its win rate and its time to clear) gets a p-value from a permutation test over the players of both runs, and
// the p-values of all the cells compared go through Benjamini and Hochberg's procedure, so that among the cells
// flagged no more than 5% are expected to be luck. Intervals are those of the report (the player as the unit).
#include "Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numeric>
#include <set>
#include <variant>

#include "CampaignInfo.h"
#include "MatchRecord.h"

namespace sim {
namespace {

// Together with the observed deal this makes 5000, so the smallest p-value is 1/5000 = 0.0002.
constexpr int kPermutations = 4999;
// A p-value from an early stop is at least 50/4999, about 0.01, so small p-values come from the
// full count.
constexpr int kEnoughExceedances = 50;  // Besag and Clifford: past this many, the p-value is plainly large

// A small generator of our own, so that the draws (and so the output) are the same with every standard library.
class Draws {
public:
    explicit Draws(uint64_t seed) : state_(seed) {}
    uint64_t Next() {  // splitmix64
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Needs n above 0; the shuffle calls it with 2 or more.
    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }  // the bias is below 1e-15 for these n

private:
    uint64_t state_;
};

// `statistic` reads which of the pooled players (A's first, then B's) are dealt to B.
double PermutationP(size_t a, size_t b, const std::function<double(const std::vector<char>&)>& statistic,
                    uint64_t seed) {
    // Label i belongs to pooled player i, so the first deal, A's players 0 and B's 1, is the one
    // that really happened.
    std::vector<char> inB(a + b, 0);
    std::fill(inB.begin() + static_cast<std::ptrdiff_t>(a), inB.end(), 1);
    // The absolute value makes the test two-sided: a change in either direction counts.
    const double observed = std::fabs(statistic(inB));
    // Sets the bar a hair lower, so that a deal equal to the observed one but for rounding still
    // counts as reaching it.
    const double bar = observed - 1e-9 * (1 + observed);
    Draws draws(seed);
    int exceed = 0;
    for (int done = 1; done <= kPermutations; ++done) {
        // A Fisher-Yates shuffle only moves the labels about, so B keeps b players in each deal.
        // It needs at least one player, because size() - 1 would wrap round on an empty vector.
        for (size_t i = inB.size() - 1; i > 0; --i) std::swap(inB[i], inB[draws.Below(i + 1)]);
        // The count rises only when the bar is reached, as the right side of && is not run
        // otherwise. The 50th hit at the 400th deal returns 50/400 = 0.125.
        if (std::fabs(statistic(inB)) >= bar && ++exceed >= kEnoughExceedances)
            return static_cast<double>(exceed) / done;
    }
    // The added ones count the observed deal itself, so p cannot be 0: 9 hits give 10/5000 =
    // 0.002.
    return (1.0 + exceed) / (1.0 + kPermutations);
}

// A's players must come first, since the labels in PermutationP are laid out that way.
std::vector<PlayerLevel> Pooled(const std::vector<PlayerLevel>& a, const std::vector<PlayerLevel>& b) {
    std::vector<PlayerLevel> all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

}  // namespace

// Whole players are dealt, not single matches, so the matches of one player stay together. If A's
// players won 3 and 5 of 10 and B's 8 and 6 of 10, the change is 14/20 - 8/20 = 0.3. Two of the
// six ways to deal them reach that size, so p comes out near 1/3.
double WinRateChangeP(const std::vector<PlayerLevel>& a, const std::vector<PlayerLevel>& b, uint64_t seed) {
    const std::vector<PlayerLevel> all = Pooled(a, b);
    // The totals are the same for each deal, so the statistic sums only B's side and subtracts to
    // get the rest.
    long long wins = 0, matches = 0;
    for (const auto& p : all) wins += p.wins, matches += p.matches;
    // The change of the pooled share won, from the players dealt to B against the rest.
    return PermutationP(
        a.size(), b.size(),
        [&](const std::vector<char>& inB) {
            long long winsB = 0, matchesB = 0;
            for (size_t i = 0; i < all.size(); ++i)
                if (inB[i]) winsB += all[i].wins, matchesB += all[i].matches;
            const long long matchesA = matches - matchesB;
            // A side without matches has no share; 0 stands for no change and avoids dividing by
            // zero.
            if (matchesA == 0 || matchesB == 0) return 0.0;
            return static_cast<double>(winsB) / matchesB - static_cast<double>(wins - winsB) / matchesA;
        },
        seed);
}

// A log-rank test: at each time with a clear it compares B's clears with the number expected if
// the clears fell evenly on those still at risk. A positive statistic means that B's players clear
// sooner, and PermutationP takes its size alone.
double TimeToClearChangeP(const std::vector<PlayerLevel>& a, const std::vector<PlayerLevel>& b, uint64_t seed) {
    std::vector<PlayerLevel> all = Pooled(a, b);
    // Sorted by time once; the labels travel with the players' positions in this order.
    std::vector<size_t> order(all.size());
    std::iota(order.begin(), order.end(), 0);
    // The same time KaplanMeier is given: up to the clearing win, or all the matches played if
    // there was none.
    auto time = [&](size_t i) { return all[i].matchesToClear > 0 ? all[i].matchesToClear : all[i].matches; };
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return time(x) < time(y); });
    std::vector<int> times;
    std::vector<char> cleared;
    for (size_t i : order) {
        times.push_back(time(i));
        cleared.push_back(all[i].matchesToClear > 0);
    }
    // Kept outside the statistic to save an allocation per deal; each call overwrites all of it.
    std::vector<char> inBSorted(all.size());
    return PermutationP(
        a.size(), b.size(),
        [&](const std::vector<char>& inB) {
            // inB follows the pooled order while times and cleared follow the sorted one, so the
            // labels must be brought into line first.
            for (size_t k = 0; k < order.size(); ++k) inBSorted[k] = inB[order[k]];
            double n = static_cast<double>(times.size()), nB = 0, observed = 0, expected = 0, variance = 0;
            for (char c : inBSorted) nB += c;
            for (size_t k = 0; k < times.size();) {
                double d = 0, dB = 0, leaving = 0, leavingB = 0;
                const int t = times[k];
                // Equal times form one step. Players who run out at time t still count as at risk
                // for the clears at t, as in KaplanMeier.
                for (; k < times.size() && times[k] == t; ++k) {
                    d += cleared[k];
                    dB += cleared[k] && inBSorted[k];
                    ++leaving;
                    leavingB += inBSorted[k];
                }
                if (d > 0) {
                    const double share = nB / n;
                    observed += dB;
                    expected += d * share;
                    // The variance of drawing d clears from n players without putting them back.
                    // With 4 at risk, 2 of them B's, and one clear, B expects 0.5 with variance
                    // 0.25. A lone player has no variance, and the guard avoids 0/0.
                    if (n > 1) variance += d * share * (1 - share) * (n - d) / (n - 1);
                }
                // Must come after the step's sums, which need the numbers at risk before anyone
                // leaves.
                n -= leaving;
                nB -= leavingB;
            }
            // If no one clears, the variance is 0 in each deal and so is the statistic. All deals
            // then reach the bar, and p comes out as 50/50 = 1.
            return variance > 0 ? (observed - expected) / std::sqrt(variance) : 0.0;
        },
        seed);
}

// Returns q-values in the order of the input: p-values 0.01, 0.04, 0.03 give 0.03, 0.04, 0.04. An
// empty input gives an empty result.
std::vector<double> BenjaminiHochberg(const std::vector<double>& p) {
    const size_t m = p.size();
    std::vector<size_t> order(m);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return p[a] < p[b]; });
    std::vector<double> q(m);
    double running = 1;
    // Goes from the largest p-value down and carries the smallest figure seen, so a smaller
    // p-value cannot get a larger q. In the example 0.03 * 3/2 = 0.045 is held to the 0.04 above
    // it.
    for (size_t r = m; r-- > 0;) {
        running = std::min(running, p[order[r]] * static_cast<double>(m) / static_cast<double>(r + 1));
        q[order[r]] = running;
    }
    return q;
}

namespace {

// Cells in CompareReports point into stats, so a loaded Report has to stay in place while they are
// used.
struct Report {
    std::string dir;
    RunInfo run;
    CampaignStats stats;
};

// Gives either the report or the message of the first file that could not be read. The statistics
// are worked out afresh from matches.csv, with the profile order and content facts of the campaign
// file.
std::variant<Report, std::string> Load(const std::string& dir) {
    auto run = ReadCampaignFile(dir);
    if (auto* problem = std::get_if<std::string>(&run)) return *problem;
    auto rows = ReadMatchesCsv((std::filesystem::path(dir) / "matches.csv").string());
    if (auto* problem = std::get_if<std::string>(&rows)) return *problem;
    Report report;
    report.dir = dir;
    report.run = std::get<RunInfo>(run);
    std::vector<std::string> profiles;
    for (const auto& p : report.run.profiles) profiles.push_back(p.text);
    report.stats = ComputeStats(std::get<0>(rows), profiles, report.run.content);
    return report;
}

// The format must take exactly one double.
std::string Format(const char* format, double v) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// Columns padded to their widest cell: the first `leftColumns` to the left, the rest to the right.
std::string Table(const std::vector<std::vector<std::string>>& rows, size_t leftColumns) {
    // A first pass finds the widths, since no row can be padded before the longest cell of its
    // column is known. Rows may have different lengths.
    std::vector<size_t> widths;
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], row[c].size());
        }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            const std::string pad(widths[c] - row[c].size(), ' ');
            line += (c ? "  " : "") + (c < leftColumns ? row[c] + pad : pad + row[c]);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + '\n';
    }
    return out;
}

std::string Sizes(const RunInfo& r) {
    return std::to_string(r.matchesPerPlayer) + " matches a player, " + std::to_string(r.playersPerProfile) +
           " players a profile" +
           (r.partial ? " (partial: " + std::to_string(r.playersFinished) + " of " +
                            std::to_string(r.PlayersPlanned()) + " players finished)"
                      : "");
}

std::string ProfilesText(const RunInfo& r) {
    std::string t;
    for (const auto& p : r.profiles) t += (t.empty() ? "; " : "; ") + p.text + " = " + p.values;
    // Each entry was added with "; " in front, so the first two characters are dropped.
    return t.empty() ? t : t.substr(2);
}

// What keeps the two reports from being compared cell for cell: empty when nothing.
std::vector<std::string> Differences(const RunInfo& a, const RunInfo& b) {
    std::vector<std::string> out;
    if (a.matchesPerPlayer != b.matchesPerPlayer)
        out.push_back("matches a player (" + std::to_string(a.matchesPerPlayer) + " against " +
                      std::to_string(b.matchesPerPlayer) + ")");
    if (a.playersPerProfile != b.playersPerProfile)
        out.push_back("players a profile (" + std::to_string(a.playersPerProfile) + " against " +
                      std::to_string(b.playersPerProfile) + ")");
    // Two partial runs pass when the same number of players finished in both.
    if (a.partial != b.partial || a.playersFinished != b.playersFinished)
        out.push_back("players finished (" + std::to_string(a.playersFinished) + " against " +
                      std::to_string(b.playersFinished) + ")");
    // Sorting copies by name means that the same profiles given in another order are no
    // difference.
    auto sorted = [](std::vector<ProfileInfo> p) {
        std::sort(p.begin(), p.end(), [](const auto& x, const auto& y) { return x.text < y.text; });
        return p;
    };
    const auto pa = sorted(a.profiles), pb = sorted(b.profiles);
    std::vector<std::string> namesA, namesB;
    for (const auto& p : pa) namesA.push_back(p.text);
    for (const auto& p : pb) namesB.push_back(p.text);
    // Values are compared only when the names agree; otherwise the names alone already make a
    // difference and the text shows both.
    if (namesA != namesB)
        out.push_back("profiles (" + ProfilesText(a) + " against " + ProfilesText(b) + ")");
    else if (pa != pb)
        out.push_back("profile values (" + ProfilesText(a) + " against " + ProfilesText(b) + ")");
    return out;
}

// Hashes the profile's name, then loop, level and kind, so a cell's draws depend on its key alone:
// they repeat from run to run and do not shift when other cells come or go. The kind keeps the two
// tests of a cell on separate seeds.
uint64_t CellSeed(const CellKey& key, int kind) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : key.profile) h = (h ^ c) * 0x100000001b3ull;
    for (int v : {key.loop, key.level, kind}) h = (h ^ static_cast<uint64_t>(v)) * 0x100000001b3ull;
    return h;
}

// Null means that this report has no rows for the cell.
std::string RateText(const LevelStats* l) {
    if (!l) return "-";
    const Rate& r = l->winRate;
    return Format("%.1f%%", 100 * r.share) + " [" + Format("%.1f", 100 * r.low) + "-" + Format("%.1f", 100 * r.high) +
           "]";
}

std::string CountsText(const LevelStats* l) {
    if (!l) return "";
    return std::to_string(l->winRate.matches) + "/" + std::to_string(l->players());
}

std::string ClearText(const LevelStats* l) {
    if (!l) return "-";
    const Survival& s = l->toClear;
    // Clears at 2, 5 and 7 and one player stopping uncleared at 9 read "3/4 75%, median 5
    // [2-inf]", as the lower band does not reach one half. Without a median the longest time
    // stands in, as in "> 9".
    std::string median = !s.median ? "> " + Format("%.0f", s.steps.empty() ? 0 : s.steps.back().time)
                                   : Format("%.0f", *s.median) + " [" + (s.low ? Format("%.0f", *s.low) : "?") + "-" +
                                         (s.high ? Format("%.0f", *s.high) : "inf") + "]";
    return std::to_string(s.cleared) + "/" + std::to_string(s.players) + " " +
           Format("%.0f%%", 100 * s.ShareCleared()) + ", median " + median;
}

}  // namespace

// Returns 2 when a report cannot be read or the runs differ without allowDifferent, and 0
// otherwise, whether or not changes are flagged. Both checks come before the first line on
// standard output, so a refused comparison prints only to standard error.
int CompareReports(const std::string& dirA, const std::string& dirB, bool allowDifferent) {
    auto loadedA = Load(dirA);
    auto loadedB = Load(dirB);
    for (auto* loaded : {&loadedA, &loadedB}) {
        if (auto* problem = std::get_if<std::string>(loaded)) {
            std::cerr << "torvane-sim: --compare: " << *problem << '\n';
            return 2;
        }
    }
    // References into the loaded variants, which therefore have to live until the tables are
    // printed.
    const Report& a = std::get<Report>(loadedA);
    const Report& b = std::get<Report>(loadedB);
    const auto differences = Differences(a.run, b.run);
    if (!differences.empty() && !allowDifferent) {
        std::string list;
        for (const auto& d : differences) list += (list.empty() ? "" : "; ") + d;
        std::cerr << "torvane-sim: --compare: " << dirA << " and " << dirB << " differ in " << list
                  << "; compare runs of the same sizes and profiles, or add --allow-different to compare them "
                     "anyway\n";
        return 2;
    }

    // Side by side; where B says what A says, "same".
    auto status = [](const RunInfo& r) { return r.partial ? std::string(" (partial)") : std::string(); };
    auto names = [](const RunInfo& r) {
        std::string t;
        for (const auto& p : r.profiles) t += (t.empty() ? "" : ", ") + p.text;
        return t;
    };
    std::vector<std::vector<std::string>> sides = {{"", "A", "B"},
                                                   {"report", a.dir + status(a.run), b.dir + status(b.run)},
                                                   {"seed", std::to_string(a.run.seed), std::to_string(b.run.seed)},
                                                   {"sizes", Sizes(a.run), Sizes(b.run)},
                                                   {"profiles", names(a.run), names(b.run)}};
    std::vector<std::string> profileNames;
    for (const auto* r : {&a.run, &b.run})
        for (const auto& p : r->profiles)
            if (std::find(profileNames.begin(), profileNames.end(), p.text) == profileNames.end())
                profileNames.push_back(p.text);
    for (const auto& name : profileNames) {
        // A profile that only one run played shows "-" on the other side.
        auto values = [&](const RunInfo& r) {
            for (const auto& p : r.profiles)
                if (p.text == name) return p.values;
            return std::string("-");
        };
        sides.push_back({"  " + name, values(a.run), values(b.run)});
    }
    for (const auto& row :
         std::vector<std::vector<std::string>>{{"content", a.run.contentFingerprint, b.run.contentFingerprint},
                                               {"content folder", a.run.contentDir, b.run.contentDir},
                                               {"build", a.run.buildCommit, b.run.buildCommit},
                                               {"compiler", a.run.compiler, b.run.compiler}})
        sides.push_back(row);
    // Starts at row 2 to leave the headings and the report folders as they are.
    for (size_t i = 2; i < sides.size(); ++i)
        if (sides[i][1] == sides[i][2]) sides[i][2] = "same";
    std::cout << Table(sides, 3) << "command A       " << a.run.command << "\ncommand B       " << b.run.command
              << '\n';
    if (!differences.empty()) {
        std::cout << "\ncompared although they differ (--allow-different) in:";
        for (const auto& d : differences) std::cout << "\n  " << d;
        std::cout << '\n';
    }

    // The cells of both, in A's order of profiles (then B's own), loop and level.
    std::vector<std::string> profiles = a.stats.profiles;
    for (const auto& p : b.stats.profiles)
        if (std::find(profiles.begin(), profiles.end(), p) == profiles.end()) profiles.push_back(p);
    // A null pointer marks the report that lacks the cell. Such a cell is still listed but not
    // tested.
    struct Cell {
        CellKey key;
        const LevelStats* a;
        const LevelStats* b;
        double pRate = -1, pClear = -1;  // -1: not tested
        double qRate = 1, qClear = 1;
    };
    std::vector<Cell> cells;
    for (const auto& profile : profiles) {
        // The set merges the cells of both reports and puts them in order of loop, then level.
        std::set<std::pair<int, int>> keys;
        for (const auto* s : {&a.stats, &b.stats})
            for (const auto& l : s->levels)
                if (l.profile == profile) keys.insert({l.loop, l.level});
        for (const auto& [loop, level] : keys) {
            const CellKey key{profile, loop, level};
            cells.push_back({key, a.stats.Find(key), b.stats.Find(key)});
        }
    }
    std::vector<double> pValues;
    for (auto& c : cells) {
        // With one player on a side there is no spread between players to measure against, so the
        // cell keeps its -1 and stays out of the correction.
        if (!c.a || !c.b || c.a->players() < 2 || c.b->players() < 2) continue;
        // Find returned a level, and levels are built from perPlayer, so at() finds the key.
        const auto& playersA = a.stats.perPlayer.at(c.key);
        const auto& playersB = b.stats.perPlayer.at(c.key);
        c.pRate = WinRateChangeP(playersA, playersB, CellSeed(c.key, 1));
        c.pClear = TimeToClearChangeP(playersA, playersB, CellSeed(c.key, 2));
        // The win rate goes in before the time to clear for each tested cell; the loop that reads
        // q back relies on this order.
        pValues.push_back(c.pRate);
        pValues.push_back(c.pClear);
    }
    // Both kinds of test go through one correction, so each q depends on the number of all figures
    // tested.
    const std::vector<double> q = BenjaminiHochberg(pValues);
    int flags = 0;
    {
        size_t next = 0;
        for (auto& c : cells) {
            // Skips the same cells as the testing loop did, which keeps next in step with the
            // pushed p-values.
            if (c.pRate < 0) continue;
            c.qRate = q[next++];
            c.qClear = q[next++];
            // Each comparison adds 0 or 1, so one cell can raise two flags.
            flags += (c.qRate <= kFalseDiscoveryRate) + (c.qClear <= kFalseDiscoveryRate);
        }
    }

    // A fourth decimal below 0.001 keeps the smallest p-value, 0.0002, from printing as 0.000.
    auto pText = [](double p) { return p < 0 ? std::string() : Format(p < 0.001 ? "%.4f" : "%.3f", p); };
    // Both tests of a cell run or neither does, so pRate also tells whether the time to clear was
    // tested.
    auto mark = [](const Cell& c, double qv) { return c.pRate >= 0 && qv <= kFalseDiscoveryRate ? "*" : ""; };
    std::vector<std::vector<std::string>> rates = {{"profile", "loop", "level", "won A [95%]", "matches/players",
                                                    "won B [95%]", "matches/players", "change", "p", "q", ""}};
    std::vector<std::vector<std::string>> clears = {{"profile", "loop", "level", "cleared A, median matches [95%]",
                                                     "cleared B, median matches [95%]", "p", "q", ""}};
    for (const auto& c : cells) {
        const std::string loop = std::to_string(c.key.loop), level = std::to_string(c.key.level);
        std::string change;
        if (c.a && c.b)
            change = Format("%+.1f pts", 100 * (c.b->winRate.share - c.a->winRate.share));
        else
            change = c.a ? "only in A" : "only in B";
        // Both runs have the cell but it was not tested, so the change stands without p or q.
        if (c.a && c.b && c.pRate < 0) change += " (too few players)";
        rates.push_back({c.key.profile, loop, level, RateText(c.a), CountsText(c.a), RateText(c.b), CountsText(c.b),
                         change, pText(c.pRate), c.pRate < 0 ? "" : Format("%.3f", c.qRate), mark(c, c.qRate)});
        clears.push_back({c.key.profile, loop, level, ClearText(c.a), ClearText(c.b), pText(c.pClear),
                          c.pClear < 0 ? "" : Format("%.3f", c.qClear), mark(c, c.qClear)});
    }
    std::cout << "\nWin rate by level (each loop apart)\n" << Table(rates, 1);
    std::cout << "\nTime to clear: players who cleared the level of those who reached it, and the median matches "
                 "there to clear it (Kaplan-Meier)\n"
              << Table(clears, 1);
    std::cout << "\n* beyond the noise: q at most " << Format("%.2f", kFalseDiscoveryRate)
              << " (Benjamini-Hochberg over all " << pValues.size()
              << " figures compared, so that at most 5% of the flags are expected to be luck); p from up to "
              << kPermutations
              << " permutations of the players between the runs, on the share won and on the log-rank statistic "
                 "of the time to clear; intervals and counts with the player as the unit\n";
    // Counts flagged figures, not cells: a level whose win rate and time to clear both stand out
    // counts as two.
    if (flags == 0)
        std::cout << "no change is beyond the noise\n";
    else
        std::cout << flags << " change" << (flags == 1 ? " is" : "s are") << " beyond the noise\n";
    return 0;
}

}  // namespace sim
