// The report: tables computed here, plots drawn by gnuplot from data files that are removed once drawn.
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
#include <sstream>
#include <system_error>

#include "CampaignStats.h"

namespace sim {
namespace fs = std::filesystem;
namespace {

constexpr const char* kCampaignFileHeading = "# torvane-sim campaign";
constexpr const char* kColours[] = {"#1b9e77", "#d95f02", "#7570b3", "#e7298a",
                                    "#66a61e", "#e6ab02", "#a6761d", "#666666"};

std::string Colour(size_t i) { return kColours[i % (sizeof kColours / sizeof *kColours)]; }

std::string Fixed(double v, int decimals) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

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
    const Rgb& a = t < 0.5 ? hard : even;
    const Rgb& b = t < 0.5 ? even : easy;
    const double u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", static_cast<int>(a.r + (b.r - a.r) * u),
                  static_cast<int>(a.g + (b.g - a.g) * u), static_cast<int>(a.b + (b.b - a.b) * u));
    return buffer;
}

std::string RateCell(int wins, int matches) {
    if (matches == 0) return "<td></td>";
    const double rate = static_cast<double>(wins) / matches;
    return "<td class=\"rate\" style=\"background:" + RateShade(rate) + "\" title=\"" + std::to_string(wins) + " of " +
           std::to_string(matches) + "\">" + Fixed(rate * 100, 0) + "%</td>";
}

// Runs gnuplot on the script in `dir`; returns an empty text, or what it said.
std::string RunGnuplot(const fs::path& dir, const std::string& script) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return std::string("cannot start gnuplot: ") + std::strerror(errno);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int log = open("gnuplot.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        execlp("gnuplot", "gnuplot", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream logFile(dir / "gnuplot.log");
    std::stringstream said;
    said << logFile.rdbuf();
    fs::remove(dir / "gnuplot.log");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "gnuplot is not installed (Debian's gnuplot-nox draws the report's plots)";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "gnuplot failed: " + said.str();
    return {};
}

struct Plot {
    const char* file;
    const char* title;
    const char* caption;
};

constexpr Plot kPlots[] = {
    {"win_rate.png", "Win rate by level and phase",
     "The share of matches won at each phase of each level: where a line dips, the campaign is hard."},
    {"progress.png", "Campaign progress over matches",
     "Where the players stand (level and phase of the match played), the mean of each profile's players."},
    {"coins.png", "Coins over matches", "Coins after each match, the mean of each profile's players."},
    {"upgrades.png", "Upgrades bought over matches",
     "Health (solid) and power (dashed) upgrades bought so far, the mean of each profile's players."},
    {"clear.png", "Matches to clear each level",
     "Matches played on a level up to its clearing win, over the players that cleared it (bars: the "
     "standard error)."},
    {"lengths.png", "Match lengths", "The share of each profile's matches by length on the game clock."},
};

// Writes the data files and the script for every plot, runs gnuplot, and removes what only it needed.
std::string DrawPlots(const fs::path& plots, const std::vector<MatchRecord>& rows, const CampaignStats& stats,
                      long long matchesPerPlayer) {
    const auto& profiles = stats.profiles;
    const int phases = stats.phases;
    int maxLevel = 1;
    for (const auto& r : rows) maxLevel = std::max(maxLevel, r.level);
    std::vector<std::string> dataFiles;
    auto data = [&](const std::string& name, const std::string& text) {
        dataFiles.push_back(name);
        return WriteFile(plots / name, text);
    };

    // Win rate by campaign position: one block per profile.
    std::string winRate;
    for (const auto& profile : profiles) {
        for (const auto& l : stats.levels) {
            if (l.profile != profile) continue;
            for (int p = 0; p < phases; ++p) {
                const int n = l.phaseMatches[static_cast<size_t>(p)];
                if (n == 0) continue;
                winRate += std::to_string((l.level - 1) * phases + p + 1) + "\t" +
                           Fixed(100.0 * l.phaseWins[static_cast<size_t>(p)] / n, 2) + "\t" + std::to_string(n) + "\n";
            }
            winRate += "\n";  // no line across a level that a profile skipped
        }
        winRate += "\n\n";
    }

    // Means over each profile's players by match number.
    struct Sums {
        double coins = 0, health = 0, power = 0, position = 0;
        int players = 0;
    };
    std::map<std::string, std::vector<Sums>> byMatch;
    for (const auto& r : rows) {
        auto& list = byMatch[r.profile];
        if (list.size() < static_cast<size_t>(r.match)) list.resize(static_cast<size_t>(r.match));
        Sums& s = list[static_cast<size_t>(r.match - 1)];
        s.coins += r.coinsAfter;
        s.health += r.healthLevel;
        s.power += r.powerLevel;
        s.position += r.level + static_cast<double>(r.phase - 1) / phases;
        ++s.players;
    }
    std::string overMatches;
    for (const auto& profile : profiles) {
        const auto& list = byMatch[profile];
        for (size_t m = 0; m < list.size(); ++m) {
            const Sums& s = list[m];
            if (s.players == 0) continue;
            overMatches += std::to_string(m + 1) + "\t" + Fixed(s.coins / s.players, 2) + "\t" +
                           Fixed(s.health / s.players, 3) + "\t" + Fixed(s.power / s.players, 3) + "\t" +
                           Fixed(s.position / s.players, 4) + "\n";
        }
        overMatches += "\n\n";
    }

    // Matches to clear: one row per level, a mean and an error column per profile ("-" where none cleared).
    std::string clear;
    for (int level = 1; level <= maxLevel; ++level) {
        clear += "\"" + std::to_string(level) + "\"";
        for (const auto& profile : profiles) {
            const LevelStats* found = nullptr;
            for (const auto& l : stats.levels)
                if (l.profile == profile && l.level == level) found = &l;
            if (found && found->cleared() > 0)
                clear += "\t" + Fixed(found->matchesToClear.mean, 3) + "\t" + Fixed(found->matchesToClear.error, 3);
            else
                clear += "\t-\t-";
        }
        clear += "\n";
    }

    // Match lengths in bins of five seconds, as a share of the profile's matches. The axis ends at the 98th
    // percentile so that a few long stand-offs do not squeeze the rest; a label counts what lies beyond.
    constexpr double kBin = 5;
    std::vector<double> allSeconds;
    for (const auto& r : rows) allSeconds.push_back(r.seconds);
    std::sort(allSeconds.begin(), allSeconds.end());
    const double lengthAxis = std::max(kBin * 2, std::ceil(allSeconds[allSeconds.size() * 98 / 100] / kBin + 1) * kBin);
    const auto beyond = std::count_if(allSeconds.begin(), allSeconds.end(), [&](double v) { return v > lengthAxis; });
    std::string lengths;
    for (const auto& profile : profiles) {
        std::map<int, int> bins;
        int total = 0;
        for (const auto& r : rows) {
            if (r.profile != profile) continue;
            ++bins[static_cast<int>(r.seconds / kBin)];
            ++total;
        }
        if (!bins.empty()) {
            for (int b = 0; b <= bins.rbegin()->first; ++b)
                lengths += Fixed((b + 0.5) * kBin, 1) + "\t" + Fixed(100.0 * bins[b] / total, 3) + "\n";
        }
        lengths += "\n\n";
    }

    for (auto [name, text] : {std::pair{"win_rate.dat", &winRate}, std::pair{"over_matches.dat", &overMatches},
                              std::pair{"clear.dat", &clear}, std::pair{"lengths.dat", &lengths}})
        if (std::string problem = data(name, *text); !problem.empty()) return problem;

    std::string gp =
        "set terminal pngcairo size 960,480 enhanced font \"DejaVu Sans,11\" linewidth 1.5\n"
        "set datafile separator \"\\t\"\n"
        "set datafile missing \"-\"\n"
        "set key outside right top\n"
        "set border 3\n"
        "set tics nomirror\n"
        "set grid ytics lc rgb \"#dddddd\"\n";
    auto title = [&](size_t i) { return "lc rgb \"" + Colour(i) + "\" title " + Quoted(profiles[i]); };
    auto plotEach = [&](const std::string& config) {
        std::string line = "plot ";
        for (size_t i = 0; i < profiles.size(); ++i) {
            std::string s = config;
            for (size_t at; (at = s.find("INDEX")) != std::string::npos;) s.replace(at, 5, std::to_string(i));
            line += (i ? ", \\\n     " : "") + s + " " + title(i);
        }
        return line + "\n";
    };

    // Win rate by level and phase, the levels marked off.
    gp +=
        "set output \"win_rate.png\"\nset title \"Win rate by level and phase\"\n"
        "set ylabel \"matches won (%)\"\nset yrange [0:100]\nset xrange [0.5:" +
        std::to_string(maxLevel * phases) + ".5]\nset xtics (";
    for (int level = 1; level <= maxLevel; ++level)
        gp += std::string(level > 1 ? ", " : "") + "\"level " + std::to_string(level) + "\" " +
              Fixed((level - 1) * phases + (phases + 1) / 2.0, 1);
    gp += ") scale 0\n";
    for (int level = 1; level < maxLevel; ++level)
        gp += "set arrow from " + Fixed(level * phases + 0.5, 1) + ",0 to " + Fixed(level * phases + 0.5, 1) +
              ",100 nohead lc rgb \"#bbbbbb\" dt 2\n";
    gp += "set xlabel \"phase within each level\"\n";
    gp += plotEach("\"win_rate.dat\" index INDEX using 1:2 with linespoints pt 7 ps 0.6");
    gp += "unset arrow\nset xtics auto scale default\nset autoscale x\nset yrange [*:*]\n";

    const std::string matchRange = "set xrange [1:" + std::to_string(std::max<long long>(2, matchesPerPlayer)) + "]\n";
    gp +=
        "set output \"progress.png\"\nset title \"Campaign progress over matches\"\nset xlabel \"match\"\n"
        "set ylabel \"level (and phase)\"\nset yrange [1:*]\nset ytics 1\n" +
        matchRange;
    gp += plotEach("\"over_matches.dat\" index INDEX using 1:5 with lines");
    gp += "set ytics auto\nset yrange [*:*]\n";

    gp +=
        "set output \"coins.png\"\nset title \"Coins over matches\"\nset ylabel \"coins after the match\"\n"
        "set yrange [0:*]\n";
    gp += plotEach("\"over_matches.dat\" index INDEX using 1:2 with lines");

    gp +=
        "set output \"upgrades.png\"\nset title \"Upgrades bought over matches (health solid, power dashed)\"\n"
        "set ylabel \"upgrades bought\"\nset yrange [0:*]\nplot ";
    for (size_t i = 0; i < profiles.size(); ++i) {
        gp += std::string(i ? ", \\\n     " : "") + "\"over_matches.dat\" index " + std::to_string(i) +
              " using 1:3 with lines dt 1 " + title(i) + ", \\\n     \"over_matches.dat\" index " + std::to_string(i) +
              " using 1:4 with lines dt 2 lc rgb \"" + Colour(i) + "\" notitle";
    }
    gp += "\n";

    bool anyCleared = false;
    for (const auto& l : stats.levels) anyCleared = anyCleared || l.cleared() > 0;
    gp +=
        "set output \"clear.png\"\nset title \"Matches to clear each level\"\nset xlabel \"level\"\n"
        "set ylabel \"matches\"\nset yrange [0:*]\n";
    if (anyCleared) {
        gp +=
            "set autoscale x\nset style data histogram\nset style histogram errorbars gap 1 lw 1\n"
            "set style fill solid 0.85 border -1\nset boxwidth 0.9\nset xtics scale 0\nplot ";
        for (size_t i = 0; i < profiles.size(); ++i)
            gp += std::string(i ? ", \\\n     " : "") + "\"clear.dat\" using " + std::to_string(2 + 2 * i) + ":" +
                  std::to_string(3 + 2 * i) + (i == 0 ? ":xtic(1)" : "") + " " + title(i);
        gp += "\nset style data points\nset xtics auto scale default\n";
    } else {
        // Nothing to draw: say so on the plot rather than leave it out.
        gp += "set xrange [0.5:" + std::to_string(maxLevel) +
              ".5]\nset yrange [0:10]\nset xtics 1\n"
              "set label 1 \"no player cleared a level\" at graph 0.5,0.5 center\nplot NaN notitle\n"
              "unset label 1\nset xtics auto\n";
    }

    gp +=
        "set output \"lengths.png\"\nset title \"Match lengths\"\nset xlabel \"seconds on the game clock\"\n"
        "set ylabel \"matches (%)\"\nset xrange [0:" +
        Fixed(lengthAxis, 0) + "]\nset yrange [0:*]\n";
    if (beyond > 0)
        gp += "set label 2 " +
              Quoted(std::to_string(beyond) + " of " + std::to_string(rows.size()) + " matches are longer (up to " +
                     Fixed(allSeconds.back(), 0) + " s)") +
              " at graph 0.98,0.92 right\n";
    gp += plotEach("\"lengths.dat\" index INDEX using 1:2 with histeps");
    gp += "unset label 2\nset output\n";

    dataFiles.push_back("report.gp");
    if (std::string problem = WriteFile(plots / "report.gp", gp); !problem.empty()) return problem;
    const std::string problem = RunGnuplot(plots, "report.gp");
    for (const auto& f : dataFiles) fs::remove(plots / f);
    return problem;
}

std::string CampaignText(const RunInfo& run) {
    const long long planned = run.playersPerProfile * static_cast<long long>(run.profiles.size());
    std::string t = std::string(kCampaignFileHeading) + "\nstatus=" + (run.partial ? "partial" : "complete") +
                    "\nseed=" + std::to_string(run.seed) +
                    "\nmatches_per_player=" + std::to_string(run.matchesPerPlayer) +
                    "\nplayers_per_profile=" + std::to_string(run.playersPerProfile) +
                    "\nplayers_planned=" + std::to_string(planned) +
                    "\nplayers_finished=" + std::to_string(run.playersFinished) + "\n";
    for (const auto& p : run.profiles) t += "profile=" + p.text + " " + p.Describe() + "\n";
    t += "content=" + run.contentDir + "\nworkers=" + std::to_string(run.workers) +
         "\nwall_seconds=" + Fixed(run.wallSeconds, 2) + "\npeak_worker_memory_mb=" + Fixed(run.peakWorkerMemoryMb, 1) +
         "\n";
    return t;
}

std::string IndexHtml(const std::vector<MatchRecord>& rows, const CampaignStats& stats, const RunInfo& run,
                      bool plotted) {
    const long long planned = run.playersPerProfile * static_cast<long long>(run.profiles.size());
    std::string h =
        "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Torvane balance lab</title>\n<style>\n"
        "body { font-family: \"DejaVu Sans\", sans-serif; margin: 2em auto; max-width: 1100px; color: #222; }\n"
        "table { border-collapse: collapse; margin: 1em 0; font-size: 0.85em; }\n"
        "th, td { border: 1px solid #ccc; padding: 0.25em 0.5em; text-align: right; }\n"
        "th { background: #f0f0f0; text-align: center; } td { white-space: nowrap; } td.name { text-align: left; }\n"
        "td.rate { min-width: 2.2em; }\n"
        ".partial { background: #fff3cd; border: 1px solid #e0c36a; padding: 0.75em; }\n"
        "figure { margin: 1.5em 0; } figure img { max-width: 100%; border: 1px solid #ddd; }\n"
        "figcaption { color: #555; font-size: 0.9em; }\n"
        "</style>\n</head>\n<body>\n<h1>Balance lab</h1>\n";
    if (run.partial)
        h += "<p class=\"partial\"><strong>Partial report:</strong> the campaign was stopped; " +
             std::to_string(run.playersFinished) + " of " + std::to_string(planned) +
             " players finished, and only their matches are counted.</p>\n";
    h += "<p>" + std::to_string(run.playersPerProfile) + " players per profile, " +
         std::to_string(run.matchesPerPlayer) + " matches each, each from a fresh save; seed " +
         std::to_string(run.seed) + "; content <code>" + Html(run.contentDir) + "</code>. " +
         std::to_string(rows.size()) + " matches in all.</p>\n";

    // One line per profile.
    h += "<h2>Profiles</h2>\n<table>\n<tr><th>profile</th><th>skill and buying</th><th>players</th>"
         "<th>matches</th><th>won</th><th>levels cleared<br>per player</th><th>level<br>reached</th>"
         "<th>coins at the end</th><th>health / power<br>upgrades</th></tr>\n";
    for (size_t i = 0; i < run.profiles.size(); ++i) {
        const std::string& name = run.profiles[i].text;
        std::map<int, const MatchRecord*> last;  // by player
        int matches = 0, wins = 0, clears = 0;
        for (const auto& r : rows) {
            if (r.profile != name) continue;
            ++matches;
            if (r.won) ++wins;
            if (ClearsLevel(r)) ++clears;
            last[r.player] = &r;
        }
        const double players = static_cast<double>(last.size());
        double level = 0, coins = 0, health = 0, power = 0;
        for (const auto& [player, r] : last) {
            level += r->level + (ClearsLevel(*r) ? 1 : 0);
            coins += r->coinsAfter;
            health += r->healthLevel;
            power += r->powerLevel;
        }
        h += "<tr><td class=\"name\" style=\"border-left: 6px solid " + Colour(i) + "\">" + Html(name) +
             "</td><td class=\"name\"><code>" + Html(run.profiles[i].Describe()) + "</code></td><td>" +
             std::to_string(last.size()) + "</td><td>" + std::to_string(matches) + "</td>";
        if (matches == 0) {
            h += "<td></td><td></td><td></td><td></td><td></td></tr>\n";
            continue;
        }
        h += RateCell(wins, matches) + "<td>" + Fixed(clears / players, 2) + "</td><td>" + Fixed(level / players, 2) +
             "</td><td>" + Fixed(coins / players, 0) + "</td><td>" + Fixed(health / players, 1) + " / " +
             Fixed(power / players, 1) + "</td></tr>\n";
    }
    h += "</table>\n";

    if (plotted) {
        h += "<h2>Plots</h2>\n";
        for (const auto& p : kPlots)
            h += "<figure><img src=\"plots/" + std::string(p.file) + "\" alt=\"" + p.title + "\"><figcaption>" +
                 p.caption + "</figcaption></figure>\n";
    } else {
        h += "<p>No player finished, so there is nothing to plot.</p>\n";
    }

    h += "<h2>Levels</h2>\n<p>Win rates are shaded from red (the players lose) to blue (they win). Matches and "
         "game hours to clear count the players that cleared the level, with the standard error of the mean; "
         "coins are a player's mean on the level.</p>\n<table>\n<tr><th rowspan=\"2\">profile</th>"
         "<th rowspan=\"2\">level</th><th rowspan=\"2\">players</th><th rowspan=\"2\">matches</th>"
         "<th rowspan=\"2\">won</th><th colspan=\"" +
         std::to_string(stats.phases) +
         "\">won at phase</th>"
         "<th rowspan=\"2\">cleared by</th><th rowspan=\"2\">matches<br>to clear</th>"
         "<th rowspan=\"2\">game hours<br>to clear</th><th rowspan=\"2\">coins<br>earned</th>"
         "<th rowspan=\"2\">coins<br>spent</th></tr>\n<tr>";
    for (int p = 1; p <= stats.phases; ++p) h += "<th>" + std::to_string(p) + "</th>";
    h += "</tr>\n";
    for (const auto& l : stats.levels) {
        h += "<tr><td class=\"name\">" + Html(l.profile) + "</td><td>" + std::to_string(l.level) + "</td><td>" +
             std::to_string(l.players) + "</td><td>" + std::to_string(l.matches) + "</td>" +
             RateCell(l.wins, l.matches);
        for (size_t p = 0; p < l.phaseMatches.size(); ++p) h += RateCell(l.phaseWins[p], l.phaseMatches[p]);
        h += "<td>" + std::to_string(l.cleared()) + " of " + std::to_string(l.players) + "</td>";
        if (l.cleared() > 0)
            h += "<td>" + Fixed(l.matchesToClear.mean, 1) +
                 (l.cleared() > 1 ? " &plusmn; " + Fixed(l.matchesToClear.error, 1) : std::string()) + "</td><td>" +
                 Fixed(l.hoursToClear.mean, 2) + "</td>";
        else
            h += "<td></td><td></td>";
        h += "<td>" + Fixed(l.coinsEarned, 0) + "</td><td>" + Fixed(l.coinsSpent, 0) + "</td></tr>\n";
    }
    h += "</table>\n<p>Files: <a href=\"matches.csv\">matches.csv</a> (one row a match), "
         "<a href=\"levels.csv\">levels.csv</a> (the table above), <a href=\"campaign.txt\">campaign.txt</a> "
         "(the run).</p>\n</body>\n</html>\n";
    return h;
}

bool IsEarlierReport(const fs::path& dir) {
    std::ifstream in(dir / "campaign.txt");
    std::string first;
    return in && std::getline(in, first) && first == kCampaignFileHeading;
}

}  // namespace

fs::path StagingFolder(const fs::path& report) {
    const fs::path absolute = fs::absolute(report).lexically_normal();
    const fs::path clean = absolute.has_filename() ? absolute : absolute.parent_path();
    return clean.parent_path() / ("." + clean.filename().string() + ".staging-" + std::to_string(getpid()));
}

std::string PrepareReport(const fs::path& report) {
    std::error_code ec;
    const fs::path staging = StagingFolder(report);
    if (fs::exists(report, ec)) {
        if (!fs::is_directory(report, ec)) return report.string() + " exists and is not a folder";
        if (!fs::is_empty(report, ec) && !IsEarlierReport(report))
            return report.string() + " holds other files and is no earlier report; name a new or empty folder";
    }
    fs::create_directories(staging.parent_path(), ec);
    if (ec) return "cannot make " + staging.parent_path().string() + ": " + ec.message();
    fs::remove_all(staging, ec);
    if (!fs::create_directory(staging, ec) || ec)
        return "cannot write the report beside " + report.string() + ": " + (ec ? ec.message() : "it exists");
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
    const fs::path old = staging.parent_path() / (staging.filename().string() + ".old");
    const bool replacing = fs::exists(report, ec);
    if (replacing) {
        fs::rename(report, old, ec);
        if (ec) return "cannot move the earlier report " + report.string() + " aside: " + ec.message();
    }
    fs::rename(staging, report, ec);
    if (ec) {
        if (replacing) fs::rename(old, report, ec);
        return "cannot move the report to " + report.string() + ": " + ec.message();
    }
    if (replacing) fs::remove_all(old, ec);
    return {};
}

std::string WriteReport(const fs::path& dir, const std::vector<MatchRecord>& rows, const RunInfo& run) {
    std::vector<std::string> names;
    for (const auto& p : run.profiles) names.push_back(p.text);
    const CampaignStats stats = ComputeStats(rows, names);

    std::string matches = MatchCsvHeader() + "\n";
    for (const auto& r : rows) matches += ToCsv(r) + "\n";
    if (std::string problem = WriteFile(dir / "matches.csv", matches); !problem.empty()) return problem;
    if (std::string problem = WriteFile(dir / "levels.csv", LevelsCsv(stats)); !problem.empty()) return problem;

    const bool plotted = !rows.empty();
    if (plotted) {
        std::error_code ec;
        fs::create_directory(dir / "plots", ec);
        if (ec) return "cannot make " + (dir / "plots").string() + ": " + ec.message();
        if (std::string problem = DrawPlots(dir / "plots", rows, stats, run.matchesPerPlayer); !problem.empty())
            return problem;
    }
    if (std::string problem = WriteFile(dir / "index.html", IndexHtml(rows, stats, run, plotted)); !problem.empty())
        return problem;
    return WriteFile(dir / "campaign.txt", CampaignText(run));
}

}  // namespace sim
