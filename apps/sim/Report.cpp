// The report: tables computed in CampaignStats, plots drawn by gnuplot from data files that are removed once
// drawn. Every rate shown carries its matches and players, and is faded where they are few (Few()).
#include "Report.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "CampaignStats.h"

namespace sim {
namespace fs = std::filesystem;
namespace {

// Makes a report folder out of match records: CSV files, gnuplot images and two HTML pages.
// PrepareReport checks the target and makes a hidden staging folder beside it, and PublishReport
// later renames that folder into the target's place, so both must run in the same process. In
// between, WriteReport computes the statistics once and passes them to the CSV, plot and page
// builders, while WriteShard stores just the rows and the run's description. The steps that can
// fail return an empty text on success and a message otherwise. Within the plots a profile's index
// picks both its colour and its block of gnuplot data.
constexpr const char* kColours[] = {"#1b9e77", "#d95f02", "#7570b3", "#e7298a",
                                    "#66a61e", "#e6ab02", "#a6761d", "#666666"};

// The palette has eight colours and wraps round, so the profile with index 8 shares the colour of
// index 0.
std::string Colour(size_t i) { return kColours[i % (sizeof kColours / sizeof *kColours)]; }

// The profile's colour as gnuplot's `lc rgb variable` reads it, blended towards white where it is faded.
long ColourValue(size_t i, bool faded) {
    // The `+ 1` steps over the '#', so "#1b9e77" is read as the hexadecimal number 1b9e77.
    const long rgb = std::strtol(Colour(i).c_str() + 1, nullptr, 16);
    if (!faded) return rgb;
    long out = 0;
    for (int shift : {16, 8, 0}) {
        const long c = (rgb >> shift) & 0xff;
        // Moves a channel seven tenths of its way to 255, in whole numbers: 27 becomes 27 + 228 *
        // 7 / 10 = 186, while 255 stays.
        out |= (c + (255 - c) * 7 / 10) << shift;
    }
    return out;
}

// Rounds to the given decimals; the buffer bounds the text at 39 characters.
std::string Fixed(double v, int decimals) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// One pass over the input, so the ampersands of the entities it adds are not escaped again. Single
// quotes pass unchanged, so attributes that hold this text must be in double quotes, as they are
// on these pages.
std::string Html(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A gnuplot string literal.
std::string Quoted(const std::string& text) {
    // Backslashes are escaped as well as quotes, since both have a meaning in a double-quoted
    // gnuplot string: a"b becomes "a\"b".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

std::string WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing before the test matters: buffered text may reach the disk only now, and a failed
    // flush shows in the stream's state. A file that could not be opened is caught by the same
    // test.
    out.close();
    if (!out) return "cannot write " + path.string();
    return {};
}

// A red-to-blue shade for a win rate: red where the players lose, blue where they win.
std::string RateShade(double rate) {
    struct Rgb {
        double r, g, b;
    };
    const Rgb hard{230, 124, 115}, even{247, 247, 247}, easy{103, 169, 207};
    const double t = std::clamp(rate, 0.0, 1.0);
    // Two straight blends meet at the near-white middle: rates below 0.5 run from `hard` to
    // `even`, the others from `even` to `easy`.
    const Rgb& a = t < 0.5 ? hard : even;
    const Rgb& b = t < 0.5 ? even : easy;
    // Stretches the chosen half to 0 to 1. A rate of 0.25 gives 0.5, halfway between `hard` and
    // `even`, which is #eeb9b5 once the fractions are cut off.
    const double u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", static_cast<int>(a.r + (b.r - a.r) * u),
                  static_cast<int>(a.g + (b.g - a.g) * u), static_cast<int>(a.b + (b.b - a.b) * u));
    return buffer;
}

// Whole percents for the tables: 0.056 becomes "6%".
std::string Percent(double share) { return Fixed(share * 100, 0) + "%"; }

// A win-rate cell: the share, its matches and players under it, its interval in the tooltip; faded where few.
std::string RateCell(const Rate& r) {
    // A phase that nobody played gets an empty cell, so it is not mistaken for one where 0% was
    // won.
    if (r.matches == 0) return "<td></td>";
    return std::string("<td class=\"rate") + (Few(r.matches, r.players) ? " few" : "") +
           "\" style=\"background:" + RateShade(r.share) + "\" title=\"" + std::to_string(r.wins) + " of " +
           std::to_string(r.matches) + " matches won by " + std::to_string(r.players) + " player" +
           (r.players == 1 ? "" : "s") + "; 95% interval " + Percent(r.low) + " to " + Percent(r.high) + "\">" +
           Percent(r.share) + "<small>" + std::to_string(r.matches) + " &middot; " + std::to_string(r.players) +
           "</small></td>";
}

// The level a campaign position falls on, as the axes label it: "3", or "2:3" for level 3 of the second loop.
std::string PositionLabel(int loop, int level) {
    return loop == 1 ? std::to_string(level) : std::to_string(loop) + ":" + std::to_string(level);
}

// The long form of PositionLabel, for plot titles: loop 1, level 3 is "level 3", and the same
// level a loop later is "loop 2, level 3".
std::string LevelName(int loop, int level) {
    return loop == 1 ? "level " + std::to_string(level)
                     : "loop " + std::to_string(loop) + ", level " + std::to_string(level);
}

// "27 (24 to 31)": a median of the time to clear with its interval; "> 30" where half had not cleared by the
// end.
std::string MedianText(const Survival& s, int decimals) {
    // The result is HTML already (it holds entities and <small>), so it must not go through Html()
    // again.
    if (s.players == 0) return "";
    // Without a median, the time of the last step stands as the bound that fewer than half had
    // cleared by.
    if (!s.median) return "&gt; " + Fixed(s.steps.empty() ? 0 : s.steps.back().time, decimals);
    // Either end of the interval may be missing: a missing lower end shows as "?", a missing upper
    // end as infinity.
    std::string t = Fixed(*s.median, decimals) + " <small>(" + (s.low ? Fixed(*s.low, decimals) : "?") + " to " +
                    (s.high ? Fixed(*s.high, decimals) : "&infin;") + ")</small>";
    return t;
}

// Runs gnuplot on the script in `dir`; returns an empty text, or what it said.
std::string RunGnuplot(const fs::path& dir, const std::string& script) {
    // Empties the stdio output buffers before the process is copied, so the child does not start
    // with a second copy of text the parent still has to write.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return std::string("cannot start gnuplot: ") + std::strerror(errno);
    if (pid == 0) {
        // The change of folder happens in the child, so the parent keeps its own. It lets the
        // script name its data files and images without a path.
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int log = open("gnuplot.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // If the log cannot be opened, gnuplot still runs and its messages go wherever the
        // parent's output goes.
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        // Looks for gnuplot on the PATH and returns only if it could not be started.
        execlp("gnuplot", "gnuplot", script.c_str(), static_cast<char*>(nullptr));
        // 127 is the shell's code for a command not found, and the parent turns it into its own
        // message below. _exit ends the copy without running the parent's exit handlers or
        // flushing its buffers.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait; without the retry, `status` would be read before the child
    // had ended.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The log is read in full before it is removed, because its text becomes the message when
    // gnuplot fails.
    std::ifstream logFile(dir / "gnuplot.log");
    std::stringstream said;
    said << logFile.rdbuf();
    fs::remove(dir / "gnuplot.log");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "gnuplot is not installed (Debian's gnuplot-nox draws the report's plots)";
    // A gnuplot killed by a signal has no exit code, so that case is tested first and counts as a
    // failure as well.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "gnuplot failed: " + said.str();
    return {};
}

// `file` must equal a name that DrawPlots gives to "set output", or the page shows a missing
// image. `title` and `caption` go into the HTML unescaped, so any special character in them must
// be written as an entity.
struct Plot {
    const char* file;
    const char* title;
    const char* caption;
};

// The index page shows these in this order; the order in which DrawPlots draws them does not
// matter.
constexpr Plot kPlots[] = {
    {"progress.png", "Campaign progress over matches",
     "Where the players stand (loop, level and phase of the match played), the mean of each profile's players; "
     "each loop through the levels goes on upwards."},
    {"win_rate.png", "Win rate by level and phase",
     "The share of matches won at each phase of each level, each loop apart. A point's size follows its "
     "matches; pale points rest on fewer than 10 matches or 5 players."},
    {"clear.png", "Time to clear each level",
     "The share of the players on a level who cleared it within so many matches there (Kaplan-Meier): players "
     "still on the level when the campaign ended count up to their last match (marked x), not as failures and not "
     "as absent. The key gives the players who reached the level; the curve turns pale where fewer than 5 are "
     "left on it."},
    {"lengths.png", "Match lengths", "The share of each profile's matches by length on the game clock."},
};

// Shown on economy.html, but drawn by the same gnuplot run as the plots above.
constexpr Plot kEconomyPlots[] = {
    {"strength.png", "Player and opponent strength over matches",
     "The fighters as each match starts, the mean of each profile's players: the player's health and power "
     "(solid) against the opponent's (dashed)."},
    {"coins.png", "Coins over matches",
     "Left: coins held after each match. Right: coins earned in the match (solid) and spent on upgrades before "
     "it (dashed). Means of each profile's players."},
    {"upgrades.png", "Upgrades bought over matches",
     "Health (solid) and power (dashed) upgrades bought so far, the mean of each profile's players."},
    {"afford.png", "Losses to afford the next upgrade",
     "After each match, how many lost matches' payouts the players still lack for the cheaper of the next two "
     "upgrades (0: they can buy one), the mean of each profile's players."},
};

// Writes the data files and the script for every plot, runs gnuplot, and removes what only it needed.
std::string DrawPlots(const fs::path& plots, const std::vector<MatchRecord>& rows, const CampaignStats& stats,
                      const RunInfo& run) {
    const auto& profiles = stats.profiles;
    const int phases = stats.phases;
    const int levels = stats.levelsPerLoop;
    // Names of the files to remove once gnuplot is done; `data` adds to it with each file it
    // writes, and the script joins at the end.
    std::vector<std::string> dataFiles;
    auto data = [&](const std::string& name, const std::string& text) {
        dataFiles.push_back(name);
        return WriteFile(plots / name, text);
    };
    // Counted on the first level of the first loop, where a campaign from a fresh save begins.
    // Adding up all levels would count a player again for each level reached.
    std::map<std::string, int> playersOf;  // per profile
    for (const auto& [key, list] : stats.perPlayer)
        if (key.loop == 1 && key.level == 1) playersOf[key.profile] += static_cast<int>(list.size());
    auto profileTitle = [&](size_t i) {
        return profiles[i] + " (" + std::to_string(playersOf[profiles[i]]) + " players)";
    };

    // The (loop, level) cells that any profile played, in campaign order.
    std::set<std::pair<int, int>> cells;
    // The set drops duplicates: a level played by three profiles is one cell, and later one panel.
    for (const auto& l : stats.levels) cells.insert({l.loop, l.level});
    // A zero-based place in the campaign: with 10 levels a loop, level 3 of loop 2 is (2 - 1) * 10
    // + 3 - 1 = 12.
    auto cellIndex = [&](int loop, int level) { return (loop - 1) * levels + level - 1; };
    int lastCell = 0;
    for (const auto& [loop, level] : cells) lastCell = std::max(lastCell, cellIndex(loop, level));

    // Win rate by campaign position: one block per profile; point size by matches, pale where few.
    int mostMatches = 1;
    // Starting from 1 keeps the division for the point sizes below from dividing by zero.
    for (const auto& l : stats.levels)
        for (const auto& p : l.phases) mostMatches = std::max(mostMatches, p.matches);
    std::string winRate;
    for (size_t i = 0; i < profiles.size(); ++i) {
        for (const auto& l : stats.levels) {
            if (l.profile != profiles[i]) continue;
            for (int p = 0; p < phases; ++p) {
                const Rate& r = l.phases[static_cast<size_t>(p)];
                if (r.matches == 0) continue;
                // The columns are x, percent won, point size and colour, in the order that "using
                // 1:2:3:4" reads them. With 5 phases, the first phase of cell 2 lies at x = 11.
                // The size goes with the square root, so a point with a quarter of the most
                // matches gets 0.35 + 1.3 * 0.5 = 1.0 and the largest 1.65.
                winRate += std::to_string(cellIndex(l.loop, l.level) * phases + p + 1) + "\t" +
                           Fixed(100.0 * r.share, 2) + "\t" +
                           Fixed(0.35 + 1.3 * std::sqrt(static_cast<double>(r.matches) / mostMatches), 3) + "\t" +
                           std::to_string(ColourValue(i, Few(r.matches, r.players))) + "\n";
            }
            winRate += "\n";  // no line across a level that a profile skipped
        }
        // gnuplot takes two blank lines as the end of a data set, and data sets are what "index"
        // counts; a single blank line, as after each level above, just breaks the line.
        winRate += "\n\n";
    }

    // Over matches, one block per profile.
    std::string overMatches;
    for (const auto& profile : profiles) {
        // The plots below address these columns by number: 1 match, 2 position, 3 and 4 the
        // player's health and power, 5 and 6 the opponent's, 7 to 9 coins held, earned and spent,
        // 10 and 11 upgrades, 12 losses to the next upgrade. A column put in the middle shifts the
        // numbers in every later plot command.
        const auto it = stats.overMatches.find(profile);
        if (it != stats.overMatches.end())
            for (const auto& m : it->second)
                overMatches += std::to_string(m.match) + "\t" + Fixed(m.position, 4) + "\t" + Fixed(m.playerHealth, 2) +
                               "\t" + Fixed(m.playerPower, 2) + "\t" + Fixed(m.opponentHealth, 2) + "\t" +
                               Fixed(m.opponentPower, 2) + "\t" + Fixed(m.coins, 2) + "\t" + Fixed(m.coinsEarned, 2) +
                               "\t" + Fixed(m.coinsSpent, 2) + "\t" + Fixed(m.healthUpgrades, 3) + "\t" +
                               Fixed(m.powerUpgrades, 3) + "\t" + Fixed(m.lossesToUpgrade, 3) + "\n";
        overMatches += "\n\n";
    }

    // The curves of the time to clear: per cell and profile with players, a block of the whole curve from (0, 0)
    // and one of its part that rests on enough players still on the level (a prefix: they only grow fewer).
    std::string clear;
    // The numbers refer to blocks of clear.dat, counted from 0 in the order they are written.
    struct Curve {
        size_t profile;
        int whole, solid;  // block indexes; solid -1: none
        int players;
    };
    struct Panel {
        int loop, level;
        double longest;
        std::vector<Curve> curves;
    };
    std::vector<Panel> panels;
    // Must go up by one for each block added to `clear`, in the same order, or the curves would be
    // drawn from one another's data.
    int block = 0;
    for (const auto& [loop, level] : cells) {
        Panel panel{loop, level, 1, {}};
        for (size_t i = 0; i < profiles.size(); ++i) {
            const LevelStats* l = stats.Find({profiles[i], loop, level});
            // A profile that did not reach this level gets no curve, but the others still share
            // the panel.
            if (!l || l->toClear.players == 0) continue;
            const Survival& s = l->toClear;
            // Both parts start at the origin, where nobody has cleared yet. The solid part stays
            // empty if too few players reached the level at all.
            std::string whole = "0\t0\t0\n", solid = s.players >= kFewPlayers ? whole : std::string();
            bool enough = s.players >= kFewPlayers;
            for (const auto& step : s.steps) {
                const std::string line = Fixed(step.time, 0) + "\t" + Fixed(100 * step.share, 2) + "\t" +
                                         std::to_string(step.censored) + "\n";
                whole += line;
                if (enough) solid += line;
                // Updated after the line is added, so the step that takes the count below the
                // limit is still solid and the next one is not. With a limit of 5, a step with 7
                // at risk, 2 cleared and 1 censored leaves 4 and ends the solid part.
                enough = enough && step.atRisk - step.cleared - step.censored >= kFewPlayers;
                panel.longest = std::max(panel.longest, step.time);
            }
            // Takes the number of the whole curve's block; the solid part, if there is one, takes
            // the next number when it is added.
            Curve curve{i, block++, -1, s.players};
            clear += whole + "\n\n";
            if (!solid.empty()) {
                clear += solid + "\n\n";
                curve.solid = block++;
            }
            panel.curves.push_back(curve);
        }
        panels.push_back(panel);
    }

    // Match lengths in bins of five seconds, as a share of the profile's matches. The axis ends at the 98th
    // percentile so that a few long stand-offs do not squeeze the rest; a label counts what lies beyond.
    constexpr double kBin = 5;
    std::vector<double> allSeconds;
    for (const auto& r : rows) allSeconds.push_back(r.seconds);
    std::sort(allSeconds.begin(), allSeconds.end());
    // Needs at least one row, which WriteReport makes sure of. The end is rounded up to a whole
    // bin with some room: a 98th percentile of 62 s gives ceil(62 / 5 + 1) * 5 = 70. The axis is
    // at least two bins long.
    const double lengthAxis = std::max(kBin * 2, std::ceil(allSeconds[allSeconds.size() * 98 / 100] / kBin + 1) * kBin);
    const auto beyond = std::count_if(allSeconds.begin(), allSeconds.end(), [&](double v) { return v > lengthAxis; });
    std::string lengths;
    std::map<std::string, int> matchesOf;
    for (const auto& profile : profiles) {
        std::map<int, int> bins;
        int total = 0;
        for (const auto& r : rows) {
            if (r.profile != profile) continue;
            // Cutting off the fraction gives the bin: 12.3 s falls in bin 2, which holds 10 s up
            // to but not including 15 s.
            ++bins[static_cast<int>(r.seconds / kBin)];
            ++total;
        }
        matchesOf[profile] = total;
        if (!bins.empty()) {
            // Goes through the empty bins too, where the map supplies 0, so that a gap is drawn as
            // zero and not bridged by its neighbours. Each bin is placed at its middle: bin 2 at
            // 12.5 s.
            for (int b = 0; b <= bins.rbegin()->first; ++b)
                lengths += Fixed((b + 0.5) * kBin, 1) + "\t" + Fixed(100.0 * bins[b] / total, 3) + "\n";
        }
        lengths += "\n\n";
    }

    // The script below refers to the files by these names. Pointers save copying the texts, some
    // of which can be long.
    for (auto [name, text] : {std::pair{"win_rate.dat", &winRate}, std::pair{"over_matches.dat", &overMatches},
                              std::pair{"clear.dat", &clear}, std::pair{"lengths.dat", &lengths}})
        if (std::string problem = data(name, *text); !problem.empty()) return problem;

    // The tab separator must match the data files written above.
    const std::string common =
        "set datafile separator \"\\t\"\n"
        "set key outside right top\n"
        "set border 3\n"
        "set tics nomirror\n"
        "set grid ytics lc rgb \"#dddddd\"\n";
    std::string gp = "set terminal pngcairo size 960,480 enhanced font \"DejaVu Sans,11\" linewidth 1.5\n" + common;
    auto title = [&](size_t i) { return "lc rgb \"" + Colour(i) + "\" title " + Quoted(profileTitle(i)); };
    // Repeats one plot clause for each profile, with INDEX replaced by the profile's number, so
    // the same number picks the data block and the colour.
    auto plotEach = [&](const std::string& config) {
        std::string line = "plot ";
        for (size_t i = 0; i < profiles.size(); ++i) {
            std::string s = config;
            for (size_t at; (at = s.find("INDEX")) != std::string::npos;) s.replace(at, 5, std::to_string(i));
            line += (i ? ", \\\n     " : "") + s + " " + title(i);
        }
        return line + "\n";
    };
    // At least 2, because a campaign of one match would give an axis of no width.
    const std::string matchRange =
        "set xrange [1:" + std::to_string(std::max<long long>(2, run.matchesPerPlayer)) + "]\n";

    // Progress: the campaign position, loops continuing upwards, a tic at every level reached.
    double highest = 1;
    for (const auto& [profile, list] : stats.overMatches)
        for (const auto& m : list) highest = std::max(highest, m.position);
    gp +=
        "set output \"progress.png\"\nset title \"Campaign progress over matches\"\nset xlabel \"match\"\n"
        "set ylabel \"level (loop:level after the first loop)\"\nset yrange [1:" +
        std::to_string(static_cast<int>(std::ceil(highest)) + 1) + "]\nset ytics (";
    // One tic a level, up to the top of the axis. With 10 levels a loop, position 13 is level 3 of
    // loop 2 and is labelled "2:3".
    for (int position = 1; position <= static_cast<int>(std::ceil(highest)) + 1; ++position)
        gp += std::string(position > 1 ? ", " : "") +
              Quoted(PositionLabel((position - 1) / levels + 1, (position - 1) % levels + 1)) + " " +
              std::to_string(position);
    gp += ")\n" + matchRange;
    // A dashed line where a new loop begins: with 10 levels a loop, loop 2 starts at position 11.
    // Loops that no profile's mean has reached get none.
    for (int loop = 2; (loop - 1) * levels + 1 <= highest; ++loop)
        gp += "set arrow from graph 0, first " + std::to_string((loop - 1) * levels + 1) + " to graph 1, first " +
              std::to_string((loop - 1) * levels + 1) + " nohead lc rgb \"#999999\" dt 2\n";
    gp += plotEach("\"over_matches.dat\" index INDEX using 1:2 with lines");
    // Settings last for the rest of the script, so the arrows, tics and range of this plot are
    // taken back before the next one.
    gp += "unset arrow\nset ytics auto\nset yrange [*:*]\n";

    // Win rate by loop, level and phase, the levels marked off.
    gp +=
        "set output \"win_rate.png\"\nset title \"Win rate by level and phase\"\n"
        "set ylabel \"matches won (%)\"\nset yrange [0:100]\nset xrange [0.5:" +
        std::to_string((lastCell + 1) * phases) + ".5]\nset xtics (";
    bool firstTic = true;
    for (const auto& [loop, level] : cells) {
        // Puts the label in the middle of the level's phases: cell 2 with 5 phases covers x = 11
        // to 15 and is labelled at 13.
        gp += std::string(firstTic ? "" : ", ") + Quoted(PositionLabel(loop, level)) + " " +
              Fixed(cellIndex(loop, level) * phases + (phases + 1) / 2.0, 1);
        firstTic = false;
    }
    gp += ") scale 0\n";
    // The line stands between two levels, for example at 10.5 after two levels of 5 phases, and is
    // darker where a loop ends.
    for (int c = 1; c <= lastCell; ++c)
        gp += "set arrow from " + Fixed(c * phases + 0.5, 1) + ",0 to " + Fixed(c * phases + 0.5, 1) +
              ",100 nohead lc rgb \"" + (c % levels == 0 ? "#666666" : "#bbbbbb") + "\" dt 2\n";
    gp += "set xlabel \"phase within each level (loop:level after the first loop)\"\nplot ";
    // The points take their colour from the data, so they have no one colour for the key. The NaN
    // clause draws nothing and supplies the key's entry in the profile's full colour.
    for (size_t i = 0; i < profiles.size(); ++i)
        gp += std::string(i ? ", \\\n     " : "") + "\"win_rate.dat\" index " + std::to_string(i) +
              " using 1:2:3:4 with linespoints pt 7 ps variable lc rgb variable notitle, NaN with linespoints pt 7 " +
              title(i);
    gp += "\nunset arrow\nset xtics auto scale default\nset autoscale x\nset yrange [*:*]\n";

    // The curves of the time to clear, one small plot per level.
    const int columns = std::max(1, std::min(4, static_cast<int>(panels.size())));
    const int panelRows = std::max(1, static_cast<int>((panels.size() + columns - 1) / columns));
    // The height grows with the rows: 60 pixels for the common title and 230 a row, so two rows
    // take 520.
    gp += "set terminal pngcairo size 960," + std::to_string(60 + 230 * panelRows) +
          " enhanced font \"DejaVu Sans,9\" linewidth 1.2\nset output \"clear.png\"\n"
          "set multiplot layout " +
          std::to_string(panelRows) + "," + std::to_string(columns) +
          " title \"Share of the players on a level who cleared it, by matches there\" font \",12\"\n"
          "set key inside left top font \",8\" samplen 1.5 spacing 0.9\nset yrange [0:100]\nset ytics 25\n"
          "set xlabel \"matches on the level\" offset 0,0.5\nunset ylabel\n";
    if (panels.empty()) gp += "set title \"no level was played\"\nplot NaN notitle\n";
    for (const auto& panel : panels) {
        // Leaves some room on the right: a longest time of 20 matches gives an axis up to 21.5.
        gp += "set title " + Quoted(LevelName(panel.loop, panel.level)) +
              "\nset xrange [0:" + Fixed(panel.longest * 1.05 + 0.5, 1) + "]\nplot ";
        // Later clauses are drawn over earlier ones: the pale curve first, then the solid part on
        // top of it, then the marks. What stays visible of the pale curve is the stretch with few
        // players left.
        for (size_t c = 0; c < panel.curves.size(); ++c) {
            const Curve& curve = panel.curves[c];
            const std::string whole = "\"clear.dat\" index " + std::to_string(curve.whole);
            char pale[16];
            // The width of six keeps leading zeros, which a colour in #rrggbb form needs.
            std::snprintf(pale, sizeof pale, "#%06lx", ColourValue(curve.profile, true));
            gp +=
                std::string(c ? ", \\\n     " : "") + whole + " using 1:2 with steps lc rgb \"" + pale + "\" notitle, ";
            if (curve.solid >= 0)
                gp += "\"clear.dat\" index " + std::to_string(curve.solid) + " using 1:2 with steps lc rgb \"" +
                      Colour(curve.profile) + "\" notitle, ";
            // The third column is the number censored at the step: where it is 0 the value becomes
            // NaN, which gnuplot leaves out, so the marks stand only where players dropped out of
            // the count.
            gp += whole + " using 1:($3 > 0 ? $2 : NaN) with points pt 2 ps 0.5 lc rgb \"" + Colour(curve.profile) +
                  "\" notitle, NaN with lines lc rgb \"" + Colour(curve.profile) + "\" title \"" +
                  std::to_string(curve.players) + "\"";
        }
        gp += "\n";
    }
    // Puts back the single-plot size, key and labels that the small panels had changed.
    gp +=
        "unset multiplot\nset key outside right top font \",11\" samplen 4 spacing 1\nset ytics auto\n"
        "set xlabel offset 0,0\nset terminal pngcairo size 960,480 enhanced font \"DejaVu Sans,11\" linewidth 1.5\n";

    gp +=
        "set output \"lengths.png\"\nset title \"Match lengths\"\nset xlabel \"seconds on the game clock\"\n"
        "set ylabel \"matches (%)\"\nset xrange [0:" +
        Fixed(lengthAxis, 0) + "]\nset yrange [0:*]\n";
    // Tells the reader what the cut axis hides. The label has a number of its own so that it can
    // be removed after this plot.
    if (beyond > 0)
        gp += "set label 2 " +
              Quoted(std::to_string(beyond) + " of " + std::to_string(rows.size()) + " matches are longer (up to " +
                     Fixed(allSeconds.back(), 0) + " s)") +
              " at graph 0.98,0.92 right\n";
    gp += "plot ";
    for (size_t i = 0; i < profiles.size(); ++i)
        gp += std::string(i ? ", \\\n     " : "") + "\"lengths.dat\" index " + std::to_string(i) +
              " using 1:2 with histeps lc rgb \"" + Colour(i) + "\" title " +
              Quoted(profiles[i] + " (" + std::to_string(matchesOf[profiles[i]]) + " matches)");
    gp += "\nunset label 2\n";

    // The economy page's plots.
    auto pair = [&](int solid, int dashed) {
        std::string line = "plot ";
        for (size_t i = 0; i < profiles.size(); ++i) {
            const std::string source = "\"over_matches.dat\" index " + std::to_string(i);
            line += std::string(i ? ", \\\n     " : "") + source + " using 1:" + std::to_string(solid) +
                    " with lines dt 1 " + title(i) + ", \\\n     " + source + " using 1:" + std::to_string(dashed) +
                    " with lines dt 2 lc rgb \"" + Colour(i) + "\" notitle";
        }
        return line + "\n";
    };
    // The economy images with two panels are wider; the match range is set again because the
    // panels and the length plot each had an x range of their own.
    gp +=
        "set terminal pngcairo size 1200,460 enhanced font \"DejaVu Sans,11\" linewidth 1.5\n"
        "set output \"strength.png\"\nset multiplot layout 1,2 title \"Player (solid) against opponent "
        "(dashed) as the match starts\"\n" +
        matchRange + "set xlabel \"match\"\nset yrange [0:*]\nset key inside left top\n";
    gp += "set title \"health\"\nset ylabel \"health\"\n" + pair(3, 5);
    gp += "set title \"power\"\nset ylabel \"power (damage per hit)\"\n" + pair(4, 6);
    gp += "unset multiplot\nset output \"coins.png\"\nset multiplot layout 1,2 title \"Coins\"\n";
    gp += "set title \"held after the match\"\nset ylabel \"coins\"\n" +
          plotEach("\"over_matches.dat\" index INDEX using 1:7 with lines");
    gp += "set title \"earned in the match (solid), spent before it (dashed)\"\nset ylabel \"coins a match\"\n" +
          pair(8, 9);
    gp +=
        "unset multiplot\nset key outside right top\nset terminal pngcairo size 960,480 enhanced font "
        "\"DejaVu Sans,11\" linewidth 1.5\nunset title\n";
    gp +=
        "set output \"upgrades.png\"\nset title \"Upgrades bought over matches (health solid, power dashed)\"\n"
        "set ylabel \"upgrades bought\"\n" +
        pair(10, 11);
    gp +=
        "set output \"afford.png\"\nset title \"Losses to afford the next upgrade\"\n"
        "set ylabel \"loss payouts still needed\"\n";
    // Column 12 is measured in loss payouts, so without a known payout there is nothing to draw.
    // The image is made all the same, with a notice in it, because the economy page links to it
    // either way.
    if (run.content.coinsForLoss > 0) {
        gp += plotEach("\"over_matches.dat\" index INDEX using 1:12 with lines");
    } else {
        gp +=
            "set label 3 \"the content's payout for a loss is not known\" at graph 0.5,0.5 center\n"
            "plot NaN notitle\nunset label 3\n";
    }
    // Closes the last image, so that gnuplot finishes writing it.
    gp += "set output\n";

    dataFiles.push_back("report.gp");
    if (std::string problem = WriteFile(plots / "report.gp", gp); !problem.empty()) return problem;
    // The message is kept while the files are removed, so the plots folder is cleared of data
    // files after a failed gnuplot run as well.
    const std::string problem = RunGnuplot(plots, "report.gp");
    for (const auto& f : dataFiles) fs::remove(plots / f);
    return problem;
}

// Cells and notes pick these rules by class name: "few" fades, "rate" is a win-rate cell, "name"
// aligns left, "run" is the table at the top and "partial" the warning box.
constexpr const char* kStyle =
    "body { font-family: \"DejaVu Sans\", sans-serif; margin: 2em auto; max-width: 1150px; color: #222; }\n"
    "table { border-collapse: collapse; margin: 1em 0; font-size: 0.85em; }\n"
    "th, td { border: 1px solid #ccc; padding: 0.25em 0.5em; text-align: right; }\n"
    "th { background: #f0f0f0; text-align: center; } td { white-space: nowrap; } td.name { text-align: left; }\n"
    "td.rate { min-width: 2.4em; line-height: 1.1; } td small, td.rate small { display: block; color: #555; "
    "font-size: 0.75em; }\n"
    ".few { opacity: 0.4; }\n"
    "table.run th { text-align: left; } table.run td { text-align: left; white-space: normal; }\n"
    ".partial { background: #fff3cd; border: 1px solid #e0c36a; padding: 0.75em; }\n"
    "figure { margin: 1.5em 0; } figure img { max-width: 100%; border: 1px solid #ddd; }\n"
    "figcaption { color: #555; font-size: 0.9em; }\n";

// Leaves <body> open; the page builders close it at their end.
std::string PageStart(const std::string& title) {
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Html(title) +
           "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n<h1>" + Html(title) + "</h1>\n";
}

// The run's provenance and sizes, at the top of each page.
std::string RunTable(const RunInfo& run, size_t matches) {
    // Commands, paths and the build's texts come from the run and are escaped; the numbers need no
    // escaping.
    std::string h = "<table class=\"run\">\n<tr><th>command</th><td><code>" + Html(run.command) + "</code>";
    for (const auto& c : run.shardCommands) h += "<br>shard: <code>" + Html(c) + "</code>";
    h += "</td></tr>\n<tr><th>content</th><td><code>" + Html(run.contentDir) + "</code><br><code>" +
         Html(run.contentFingerprint) + "</code></td></tr>\n<tr><th>build</th><td><code>" + Html(run.buildCommit) +
         "</code>, " + Html(run.compiler) + "</td></tr>\n<tr><th>run</th><td>" + std::to_string(run.playersPerProfile) +
         " players per profile, " + std::to_string(run.matchesPerPlayer) +
         " matches each, each from a fresh save; seed " + std::to_string(run.seed) + "; " + std::to_string(matches) +
         " matches in all";
    // With a worker count of 0 the workers and the time are left out of the line.
    if (run.workers > 0) h += "; " + std::to_string(run.workers) + " workers, " + Fixed(run.wallSeconds, 1) + " s";
    return h + "</td></tr>\n</table>\n";
}

// Gives an empty text for a complete run, so the pages can add it without a test.
std::string PartialNote(const RunInfo& run) {
    if (!run.partial) return {};
    return "<p class=\"partial\"><strong>Partial report:</strong> the campaign was stopped; " +
           std::to_string(run.playersFinished) + " of " + std::to_string(run.PlayersPlanned()) +
           " players finished, and only their matches are counted.</p>\n";
}

std::string IndexHtml(const std::vector<MatchRecord>& rows, const CampaignStats& stats, const RunInfo& run,
                      bool plotted) {
    std::string h = PageStart("Balance lab") + PartialNote(run) + RunTable(run, rows.size());
    h += "<p>The economy (strength, coins, upgrades, wins after a revive) is on <a href=\"economy.html\">its own "
         "page</a>.</p>\n";

    // One line per profile.
    h += "<h2>Profiles</h2>\n<table>\n<tr><th>profile</th><th>skill and buying</th><th>players</th>"
         "<th>matches</th><th>won</th><th>levels cleared<br>per player</th><th>level reached<br>(loop:level)</th>"
         "<th>coins at the end</th><th>health / power<br>upgrades</th></tr>\n";
    const int levels = stats.levelsPerLoop;
    for (size_t i = 0; i < run.profiles.size(); ++i) {
        const std::string& name = run.profiles[i].text;
        // Each row replaces the player's earlier one, so this ends at the last match as long as a
        // player's rows come in match order. The pointers lead into `rows`, which must not change
        // while they are in use.
        std::map<int, const MatchRecord*> last;  // by player
        // Wins and matches for each player, kept apart because RateOf takes the player as the
        // unit.
        std::map<int, std::pair<int, int>> wins;
        int clears = 0;
        for (const auto& r : rows) {
            if (r.profile != name) continue;
            auto& w = wins[r.player];
            w.first += r.won ? 1 : 0;
            ++w.second;
            if (ClearsLevel(r)) ++clears;
            last[r.player] = &r;
        }
        // The border has the profile's plot colour, so the table also serves as a key to the
        // plots.
        h += "<tr><td class=\"name\" style=\"border-left: 6px solid " + Colour(i) + "\">" + Html(name) +
             "</td><td class=\"name\"><code>" + Html(run.profiles[i].values) + "</code></td><td>" +
             std::to_string(last.size()) + "</td>";
        // A profile without matches, as a stopped campaign can leave, fills its remaining six
        // cells here; going on would divide by zero players.
        if (last.empty()) {
            h += "<td>0</td><td></td><td></td><td></td><td></td><td></td></tr>\n";
            continue;
        }
        std::vector<std::pair<int, int>> perPlayer;
        for (const auto& [player, w] : wins) perPlayer.push_back(w);
        const Rate rate = RateOf(perPlayer);
        const double players = static_cast<double>(last.size());
        double position = 0, coins = 0, health = 0, power = 0;
        for (const auto& [player, r] : last) {
            // Counts levels through the loops, one further if the last match cleared its level.
            // With 10 levels a loop, level 10 of loop 1 gives 10, or 11 once cleared, which is the
            // first level of loop 2.
            position += (r->loop - 1) * levels + r->level + (ClearsLevel(*r) ? 1 : 0);
            coins += r->coinsAfter;
            health += r->healthLevel;
            power += r->powerLevel;
        }
        const double reached = position / players;
        const int whole = static_cast<int>(std::floor(reached));
        h += "<td>" + std::to_string(rate.matches) + "</td>" + RateCell(rate) + "<td>" + Fixed(clears / players, 2) +
             "</td><td>" + PositionLabel((whole - 1) / levels + 1, (whole - 1) % levels + 1) +
             Fixed(reached - whole, 2).substr(1) + "</td><td>" + Fixed(coins / players, 0) + "</td><td>" +
             Fixed(health / players, 1) + " / " + Fixed(power / players, 1) + "</td></tr>\n";
    }
    h += "</table>\n";

    // The images exist only if DrawPlots ran, so `plotted` must tell what WriteReport did.
    if (plotted) {
        h += "<h2>Plots</h2>\n";
        for (const auto& p : kPlots)
            h += "<figure><img src=\"plots/" + std::string(p.file) + "\" alt=\"" + p.title + "\"><figcaption>" +
                 p.caption + "</figcaption></figure>\n";
    } else {
        h += "<p>No player finished, so there is nothing to plot.</p>\n";
    }

    h += "<h2>Levels</h2>\n<p>Each loop through the levels has rows of its own. Win rates are shaded from red (the "
         "players lose) to blue (they win); under each, its matches &middot; players, and pale where those are "
         "fewer than " +
         std::to_string(kFewMatches) + " matches or " + std::to_string(kFewPlayers) +
         " players; the tooltip gives the 95% interval, the player as the unit. <em>Cleared</em> counts the "
         "players who reached the level and cleared it before the campaign ended. <em>Matches to clear</em> is "
         "the median of the time to clear with its 95% interval (Kaplan-Meier, counting the players still on the "
         "level as censored, not as absent): by then half the players who reached the level had cleared it; "
         "&gt;&nbsp;N where fewer than half had cleared by the end. Coins are a player's mean on the "
         "level.</p>\n<table>\n<tr><th rowspan=\"2\">profile</th><th rowspan=\"2\">loop</th>"
         "<th rowspan=\"2\">level</th><th rowspan=\"2\">players</th><th rowspan=\"2\">won</th><th colspan=\"" +
         std::to_string(stats.phases) +
         "\">won at phase</th>"
         "<th rowspan=\"2\">cleared</th><th rowspan=\"2\">matches<br>to clear</th>"
         "<th rowspan=\"2\">game hours<br>to clear</th><th rowspan=\"2\">coins<br>earned</th>"
         "<th rowspan=\"2\">coins<br>spent</th></tr>\n<tr>";
    // Second header row: one cell a phase, under the heading that spans as many columns.
    for (int p = 1; p <= stats.phases; ++p) h += "<th>" + std::to_string(p) + "</th>";
    h += "</tr>\n";
    for (const auto& l : stats.levels) {
        h += "<tr><td class=\"name\">" + Html(l.profile) + "</td><td>" + std::to_string(l.loop) + "</td><td>" +
             std::to_string(l.level) + "</td><td>" + std::to_string(l.players()) + "</td>" + RateCell(l.winRate);
        for (const auto& phase : l.phases) h += RateCell(phase);
        // Faded by players alone, since this share counts players and not matches.
        h += std::string("<td") + (l.players() < kFewPlayers ? " class=\"few\"" : "") + ">" +
             std::to_string(l.toClear.cleared) + " of " + std::to_string(l.players()) + "<small>" +
             Percent(l.toClear.ShareCleared()) + "</small></td><td>" + MedianText(l.toClear, 0) + "</td><td>" +
             MedianText(l.hoursToClear, 2) + "</td><td>" + Fixed(l.coinsEarned, 0) + "</td><td>" +
             Fixed(l.coinsSpent, 0) + "</td></tr>\n";
    }
    h += "</table>\n<p>Files: <a href=\"matches.csv\">matches.csv</a> (one row a match), "
         "<a href=\"levels.csv\">levels.csv</a> (the table above), <a href=\"phases.csv\">phases.csv</a> (each "
         "phase with its counts), <a href=\"clear_curve.csv\">clear_curve.csv</a> (the curves of the time to "
         "clear), <a href=\"economy.csv\">economy.csv</a> (per profile and match), <a "
         "href=\"campaign.txt\">campaign.txt</a> (the run).</p>\n</body>\n</html>\n";
    return h;
}

std::string EconomyHtml(const std::vector<MatchRecord>& rows, const CampaignStats& stats, const RunInfo& run,
                        bool plotted) {
    std::string h = PageStart("Balance lab: the economy") + PartialNote(run) + RunTable(run, rows.size()) +
                    "<p>Back to <a href=\"index.html\">the report</a>.</p>\n";
    if (plotted)
        for (const auto& p : kEconomyPlots)
            h += "<figure><img src=\"plots/" + std::string(p.file) + "\" alt=\"" + p.title + "\"><figcaption>" +
                 p.caption + "</figcaption></figure>\n";

    h += "<h2>Wins at the first try and after a revive</h2>\n<p>A win after a revive came after the scene's one "
         "revive had undone a loss. Pale rows rest on fewer than " +
         std::to_string(kFewMatches) + " wins or " + std::to_string(kFewPlayers) +
         " players.</p>\n<table>\n<tr><th>profile</th><th>loop</th><th>level</th><th>players</th><th>matches</th>"
         "<th>wins</th><th>at the first try</th><th>after a revive</th><th>share after a revive</th></tr>\n";
    // The profile's totals must be known first, because its "all" row stands above the rows of its
    // levels.
    for (const auto& profile : stats.profiles) {
        int players = 0, matches = 0, wins = 0, revived = 0;
        for (const auto& l : stats.levels) {
            if (l.profile != profile) continue;
            matches += l.winRate.matches;
            wins += l.winRate.wins;
            revived += l.winsAfterRevive;
            // The players are not added up like the matches, as one player appears on several
            // levels; the first level of the first loop has them all.
            if (l.loop == 1 && l.level == 1) players = l.players();
        }
        auto row = [&](const std::string& loop, const std::string& level, int n, int m, int w, int r, bool bold) {
            // Wins take the place of matches in the test, because they are what the share in this
            // row is divided by.
            const std::string cls = Few(w, n) ? " class=\"few\"" : "";
            std::string line = "<tr" + cls + "><td class=\"name\">" + (bold ? "<strong>" : "") + Html(profile) +
                               (bold ? "</strong>" : "") + "</td><td>" + loop + "</td><td>" + level + "</td><td>" +
                               std::to_string(n) + "</td><td>" + std::to_string(m) + "</td><td>" + std::to_string(w) +
                               "</td><td>" + std::to_string(w - r) + "</td><td>" + std::to_string(r) + "</td><td>" +
                               (w > 0 ? Percent(static_cast<double>(r) / w) : "") + "</td></tr>\n";
            return line;
        };
        h += row("all", "all", players, matches, wins, revived, true);
        for (const auto& l : stats.levels)
            if (l.profile == profile)
                h += row(std::to_string(l.loop), std::to_string(l.level), l.players(), l.winRate.matches,
                         l.winRate.wins, l.winsAfterRevive, false);
    }
    h += "</table>\n<p>The figures behind the plots: <a href=\"economy.csv\">economy.csv</a>.</p>\n</body>\n</html>\n";
    return h;
}

// The first line of campaign.txt tells a report folder from any other. A missing or empty file
// gives false, which keeps PrepareReport from accepting a folder of other files.
bool IsEarlierReport(const fs::path& dir) {
    std::ifstream in(dir / "campaign.txt");
    std::string first;
    return in && std::getline(in, first) && first == kCampaignFileHeading;
}

// Each row ends in a line feed, the last one too, and the header is the one ReadMatchesCsv
// compares with.
std::string MatchesCsv(const std::vector<MatchRecord>& rows) {
    std::string matches = MatchCsvHeader() + "\n";
    for (const auto& r : rows) matches += ToCsv(r) + "\n";
    return matches;
}

}  // namespace

// The process ID makes the name differ between runs that write at the same time, and gives the
// same name to each call within one run.
fs::path StagingFolder(const fs::path& report) {
    const fs::path absolute = fs::absolute(report).lexically_normal();
    // A path that ends in a slash has no file name, so its parent is the folder meant. In process
    // 42, both /tmp/out and /tmp/out/ give /tmp/.out.staging-42.
    const fs::path clean = absolute.has_filename() ? absolute : absolute.parent_path();
    return clean.parent_path() / ("." + clean.filename().string() + ".staging-" + std::to_string(getpid()));
}

// The target itself is only looked at here, so an earlier report stays in place until
// PublishReport.
std::string PrepareReport(const fs::path& report) {
    std::error_code ec;
    const fs::path staging = StagingFolder(report);
    if (fs::exists(report, ec)) {
        if (!fs::is_directory(report, ec)) return report.string() + " exists and is not a folder";
        // An empty folder or an earlier report may be replaced; anything else is refused, because
        // publishing deletes what was there.
        if (!fs::is_empty(report, ec) && !IsEarlierReport(report))
            return report.string() + " holds other files and is no earlier report; name a new or empty folder";
    }
    fs::create_directories(staging.parent_path(), ec);
    if (ec) return "cannot make " + staging.parent_path().string() + ": " + ec.message();
    // A run that broke off may have left a folder of this name behind, since process IDs are used
    // again.
    fs::remove_all(staging, ec);
    // create_directory gives false without an error when the folder exists, so both results are
    // tested.
    if (!fs::create_directory(staging, ec) || ec)
        return "cannot write the report beside " + report.string() + ": " + (ec ? ec.message() : "it exists");
    // Writes and removes a small file to find out now, and not after the matches have been played,
    // that the place cannot be written to.
    if (std::string problem = WriteFile(staging / "probe", "x"); !problem.empty()) {
        fs::remove_all(staging, ec);
        return "cannot write the report beside " + report.string();
    }
    fs::remove(staging / "probe", ec);
    return {};
}

std::string PublishReport(const fs::path& report) {
    std::error_code ec;
    const fs::path staging = StagingFolder(report);
    // Beside the target too, so that moving the earlier report is a rename within one folder and
    // copies nothing.
    const fs::path old = staging.parent_path() / (staging.filename().string() + ".old");
    const bool replacing = fs::exists(report, ec);
    if (replacing) {
        // A folder that holds files cannot be replaced by a rename, so the earlier report has to
        // move away first.
        fs::rename(report, old, ec);
        if (ec) return "cannot move the earlier report " + report.string() + " aside: " + ec.message();
    }
    fs::rename(staging, report, ec);
    if (ec) {
        if (replacing) fs::rename(old, report, ec);
        return "cannot move the report to " + report.string() + ": " + ec.message();
    }
    // Deleted only once the new report is in place. An error here is not reported, as the new
    // report is complete either way.
    if (replacing) fs::remove_all(old, ec);
    return {};
}

std::string WriteReport(const fs::path& dir, const std::vector<MatchRecord>& rows, const RunInfo& run) {
    std::vector<std::string> names;
    // The profiles' texts must be the same as in the rows' `profile` field, because rows are
    // matched to profiles by that text.
    for (const auto& p : run.profiles) names.push_back(p.text);
    const CampaignStats stats = ComputeStats(rows, names, run.content);

    // The list is built in full before the loop starts, so all five texts are in memory before the
    // first file is written.
    for (const auto& [file, text] :
         {std::pair{"matches.csv", MatchesCsv(rows)}, std::pair{"levels.csv", LevelsCsv(stats)},
          std::pair{"phases.csv", PhasesCsv(stats)}, std::pair{"clear_curve.csv", ClearCurveCsv(stats)},
          std::pair{"economy.csv", EconomyCsv(stats)}})
        if (std::string problem = WriteFile(dir / file, text); !problem.empty()) return problem;

    // Without rows there are no plots: DrawPlots reads a percentile out of the match lengths and
    // needs at least one. The pages are still written and say so.
    const bool plotted = !rows.empty();
    if (plotted) {
        std::error_code ec;
        fs::create_directory(dir / "plots", ec);
        if (ec) return "cannot make " + (dir / "plots").string() + ": " + ec.message();
        if (std::string problem = DrawPlots(dir / "plots", rows, stats, run); !problem.empty()) return problem;
    }
    if (std::string problem = WriteFile(dir / "index.html", IndexHtml(rows, stats, run, plotted)); !problem.empty())
        return problem;
    if (std::string problem = WriteFile(dir / "economy.html", EconomyHtml(rows, stats, run, plotted)); !problem.empty())
        return problem;
    // Written last on purpose of the check in IsEarlierReport: a folder where an earlier step
    // failed has no campaign.txt from this run and so does not pass for a finished report.
    return WriteFile(dir / "campaign.txt", CampaignText(run));
}

// Leaves out statistics, pages and plots: the rows and the run's description are all that is
// stored, in the same form as in a full report. Here too campaign.txt follows once the rows are
// written.
std::string WriteShard(const fs::path& dir, const std::vector<MatchRecord>& rows, const RunInfo& run) {
    if (std::string problem = WriteFile(dir / "matches.csv", MatchesCsv(rows)); !problem.empty()) return problem;
    return WriteFile(dir / "campaign.txt", CampaignText(run));
}

}  // namespace sim
