/*
 * Turns match rows into the balance lab's figures and writes those figures as CSV text.
 * ComputeStats sorts the rows by profile, player and match, folds them into one record per player
 * and cell, then hands each cell's players to RateOf for the win rate and to KaplanMeier for the
 * time to clear, once in matches and once in hours. A second pass over the same rows sums the
 * economy by profile and match number and divides by the players. The CSV functions read only the
 * finished CampaignStats, so their rows and columns rely on the order and sizes ComputeStats set.
 */
#include "CampaignStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <tuple>

#include "game/match/GameManager.h"

namespace sim {
namespace {

// RateOf uses its square (about 3.84) and KaplanMeier multiplies a standard error by it, so a
// change here moves both kinds of interval together.
constexpr double kZ = 1.959963984540054;  // the two-sided 95% point of the normal distribution

// snprintf cuts the text at 39 characters rather than running past the buffer.
std::string Fixed(double v, int decimals) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// A missing value becomes an empty CSV field, which a reader can tell from a real 0.
std::string Optional(const std::optional<double>& v, int decimals) { return v ? Fixed(*v, decimals) : ""; }

}  // namespace

// A loss does not count at any phase, nor does a win below phase maxLevelPhases - 1.
bool ClearsLevel(const MatchRecord& r) { return r.won && r.phase >= Torvane::GameManager::maxLevelPhases - 1; }

Rate RateOf(const std::vector<std::pair<int, int>>& players) {
    Rate r;
    for (const auto& [wins, matches] : players) {
        r.wins += wins;
        r.matches += matches;
        // A player without matches adds nothing to the sums and must not count as a unit in the
        // variance below.
        if (matches > 0) ++r.players;
    }
    // Without matches there is no share to work out, so the all-zero Rate goes back and callers
    // test matches == 0.
    if (r.matches == 0) return r;
    const double m = r.matches;
    const double p = r.wins / m;
    r.share = p;
    double n = m;
    // One player shows no spread between players, and at a share of 0 or 1 the binomial variance
    // is 0 and could not be divided by. In those cases n stays the plain number of matches.
    if (r.players > 1 && p > 0 && p < 1) {
        // The variance of the ratio of sums across the players (a cluster-robust one), against the binomial
        // variance if every match were an independent draw.
        double squares = 0;
        for (const auto& [wins, matches] : players) squares += (wins - p * matches) * (wins - p * matches);
        const double between = squares / (m * m) * r.players / (r.players - 1);
        const double binomial = p * (1 - p) / m;
        // Two players with 10 of 10 and 0 of 10 give p = 0.5, squares = 50, between = 0.25 and
        // binomial = 0.0125, a ratio of 20, so their 20 matches weigh as one. The floor of 1 keeps
        // n from rising above the matches really played.
        n = m / std::max(1.0, between / binomial);
    }
    const double z2 = kZ * kZ;
    const double denominator = 1 + z2 / n;
    const double centre = (p + z2 / (2 * n)) / denominator;
    // With 10 wins of 10 by one player the centre is about 0.861 and the half width about 0.139,
    // so the interval runs from about 0.72 to 1 instead of shrinking to a point.
    const double half = kZ * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / denominator;
    r.low = std::max(0.0, centre - half);
    r.high = std::min(1.0, centre + half);
    return r;
}

// Walks the distinct times in rising order, multiplying up the share still uncleared. For a clear
// at 1, an end without one at 2 and a clear at 3, the share cleared goes 1/3, 1/3, 1: the player
// who left at 2 only lowers the number at risk. An empty input gives no steps and no median.
Survival KaplanMeier(std::vector<std::pair<double, bool>> times) {
    Survival s;
    s.players = static_cast<int>(times.size());
    std::sort(times.begin(), times.end());
    int atRisk = s.players;
    double remaining = 1;  // the share not yet cleared
    double greenwood = 0;  // Greenwood's sum for the variance of `remaining`
    for (size_t i = 0; i < times.size();) {
        SurvivalStep step;
        step.time = times[i].first;
        step.atRisk = atRisk;
        // Takes in every player with this time at once, so those who clear and those who run out
        // at the same time are all in the step's atRisk.
        for (; i < times.size() && times[i].first == step.time; ++i) (times[i].second ? step.cleared : step.censored)++;
        if (step.cleared > 0) {
            const double d = step.cleared, n = atRisk;
            remaining *= 1 - d / n;
            // Where the last players at risk all clear, the variance has no bound: the interval is all of 0 to 1.
            greenwood += n > d ? d / (n * (n - d)) : std::numeric_limits<double>::infinity();
        }
        step.share = 1 - remaining;
        if (std::isinf(greenwood)) {
            step.low = 0;
            // This branch has to come before the logarithm: no one has cleared yet, and log(1) = 0
            // would be a divisor.
            step.high = 1;
        } else if (remaining >= 1) {
            // No clear so far, so remaining is still 1 and its logarithm, a divisor below, would
            // be 0.
            step.low = step.high = 0;
        } else {
            // On the log-log scale the interval stays within 0 and 1 and is not symmetric near them.
            const double spread = std::exp(kZ * std::sqrt(greenwood) / std::fabs(std::log(remaining)));
            // The spread is at least 1 and remaining lies below 1, so the first power is the
            // larger one and low <= share <= high.
            step.low = 1 - std::pow(remaining, 1 / spread);
            step.high = 1 - std::pow(remaining, spread);
        }
        s.cleared += step.cleared;
        // Players leave only after their own step has been worked out, so they still count as at
        // risk at their own time.
        atRisk -= step.cleared + step.censored;
        s.steps.push_back(step);
    }
    // The product of fractions can land a hair under one half, as 0.75 * (1 - 1/3) may, and the
    // margin lets it still count as half.
    constexpr double kHalf = 0.5 - 1e-12;
    for (const auto& step : s.steps) {
        if (!s.median && step.share >= kHalf) s.median = step.time;
        // The upper band reaches one half first, so it gives the early end of the median's
        // interval, and the lower band gives the late end.
        if (!s.low && step.high >= kHalf) s.low = step.time;
        if (!s.high && step.low >= kHalf) s.high = step.time;
    }
    return s;
}

// The pointer points into levels and holds only while that vector is left unchanged; a cell no one
// played gives null.
const LevelStats* CampaignStats::Find(const CellKey& key) const {
    for (const auto& l : levels)
        if (l.profile == key.profile && l.loop == key.loop && l.level == key.level) return &l;
    return nullptr;
}

CampaignStats ComputeStats(const std::vector<MatchRecord>& input, const std::vector<std::string>& profiles,
                           const ContentFacts& content) {
    CampaignStats stats;
    stats.profiles = profiles;
    std::vector<const MatchRecord*> rows;
    for (const auto& r : input) rows.push_back(&r);
    // The fold below relies on this order: a player's rows come in match order, and a cell's
    // players come one after another. Sorting pointers leaves the caller's rows as they are.
    std::stable_sort(rows.begin(), rows.end(), [](const MatchRecord* a, const MatchRecord* b) {
        return std::tie(a->profile, a->player, a->match) < std::tie(b->profile, b->player, b->match);
    });
    int highestLevel = 1;
    for (const MatchRecord* r : rows) {
        // Starts from the default in CampaignStats, so the phase count can grow but not shrink.
        stats.phases = std::max(stats.phases, r->phase);
        highestLevel = std::max(highestLevel, r->level);
        // A profile found only in the rows goes after the given ones, so its rows are not lost
        // from the output.
        if (std::find(stats.profiles.begin(), stats.profiles.end(), r->profile) == stats.profiles.end())
            stats.profiles.push_back(r->profile);
    }
    stats.levelsPerLoop = content.levels > 0 ? content.levels : highestLevel;

    // Per player and cell; per player, cell and phase.
    std::map<CellKey, int> winsAfterRevive;
    std::map<std::tuple<CellKey, int, int>, std::pair<int, int>> phaseOfPlayer;  // (cell, phase, player): wins, matches
    for (const MatchRecord* r : rows) {
        const CellKey key{r->profile, r->loop, r->level};
        auto& list = stats.perPlayer[key];
        // The rows are sorted by player within a profile, so the last entry of a cell is either
        // this player's or an earlier player's, and comparing with back() is enough.
        if (list.empty() || list.back().player != r->player) list.push_back(PlayerLevel{.player = r->player});
        PlayerLevel& p = list.back();
        ++p.matches;
        p.seconds += r->seconds;
        p.coinsEarned += r->CoinsEarned();
        p.coinsSpent += r->coinsSpent;
        if (r->won) ++p.wins;
        // Only the first clearing win sets these, and p.matches already includes the current row,
        // so a clear in the third match gives 3.
        if (ClearsLevel(*r) && p.matchesToClear == 0) {
            p.matchesToClear = p.matches;
            p.secondsToClear = p.seconds;
        }
        if (r->won && r->revived) ++winsAfterRevive[key];
        // Phases are stored at index phase - 1, so a row below phase 1 has no place in the phase
        // figures, though it still counts for the level.
        if (r->phase >= 1) {
            auto& wm = phaseOfPlayer[{key, r->phase, r->player}];
            wm.first += r->won ? 1 : 0;
            ++wm.second;
        }
    }
    // Drops the player number but keeps one pair per player, which RateOf needs to measure the
    // spread between players.
    std::map<std::pair<CellKey, int>, std::vector<std::pair<int, int>>> perPhase;
    for (const auto& [key, wm] : phaseOfPlayer) perPhase[{std::get<0>(key), std::get<1>(key)}].push_back(wm);

    // perPlayer is ordered by profile name, so this outer loop is what puts the levels in the
    // order of the run.
    for (const auto& profile : stats.profiles) {
        for (const auto& [key, list] : stats.perPlayer) {
            if (key.profile != profile) continue;
            LevelStats l;
            l.profile = key.profile;
            l.loop = key.loop;
            l.level = key.level;
            std::vector<std::pair<int, int>> wins;
            std::vector<std::pair<double, bool>> matches, hours;
            double earned = 0, spent = 0;
            for (const auto& p : list) {
                wins.emplace_back(p.wins, p.matches);
                const bool cleared = p.matchesToClear > 0;
                // A clear in match 3 enters as (3, true), while 5 matches without one enter as (5,
                // false), known only to take longer than 5.
                matches.emplace_back(cleared ? p.matchesToClear : p.matches, cleared);
                hours.emplace_back((cleared ? p.secondsToClear : p.seconds) / 3600.0, cleared);
                earned += static_cast<double>(p.coinsEarned);
                spent += static_cast<double>(p.coinsSpent);
            }
            l.winRate = RateOf(wins);
            l.toClear = KaplanMeier(matches);
            l.hoursToClear = KaplanMeier(hours);
            // The list holds at least one player, since an entry is made only together with its
            // first row.
            l.coinsEarned = earned / static_cast<double>(list.size());
            l.coinsSpent = spent / static_cast<double>(list.size());
            l.winsAfterRevive = winsAfterRevive[key];
            // Every level gets the same number of phases, which keeps the CSV columns in line; a
            // phase without rows stays a zero Rate.
            l.phases.resize(static_cast<size_t>(stats.phases));
            for (int phase = 1; phase <= stats.phases; ++phase)
                if (const auto it = perPhase.find({key, phase}); it != perPhase.end())
                    l.phases[static_cast<size_t>(phase - 1)] = RateOf(it->second);
            stats.levels.push_back(std::move(l));
        }
    }

    // The economy, per profile and match number.
    std::map<std::string, std::map<int, MatchPoint>> byMatch;
    for (const MatchRecord* r : rows) {
        MatchPoint& m = byMatch[r->profile][r->match];
        m.match = r->match;
        ++m.players;
        // With 10 levels in a loop and 9 phases, loop 2, level 3, phase 4 gives 10 + 3 + 3/9,
        // about 13.33. This is a sum until the division below.
        m.position += (r->loop - 1) * stats.levelsPerLoop + r->level + static_cast<double>(r->phase - 1) / stats.phases;
        m.playerHealth += r->playerHealth;
        m.playerPower += r->playerPower;
        m.opponentHealth += r->opponentHealth;
        m.opponentPower += r->opponentPower;
        m.coins += r->coinsAfter;
        m.coinsEarned += r->CoinsEarned();
        m.coinsSpent += r->coinsSpent;
        m.healthUpgrades += r->healthLevel;
        m.powerUpgrades += r->powerLevel;
        if (content.coinsForLoss > 0) {
            const long long missing =
                std::max(0LL, static_cast<long long>(std::min(r->healthPrice, r->powerPrice)) - r->coinsAfter);
            // Whole-number division rounded up: 250 coins short at 100 a loss gives 349 / 100 = 3
            // losses. Coins that already cover the cheaper price give 0.
            m.lossesToUpgrade += static_cast<double>((missing + content.coinsForLoss - 1) / content.coinsForLoss);
        }
        if (r->won) ++m.wins;
        if (r->won && r->revived) ++m.winsAfterRevive;
    }
    for (auto& [profile, points] : byMatch) {
        auto& list = stats.overMatches[profile];
        for (auto& [match, m] : points) {
            // Turns the sums into means; wins and winsAfterRevive are not in the list and stay
            // counts.
            const double n = m.players;
            for (double* v :
                 {&m.position, &m.playerHealth, &m.playerPower, &m.opponentHealth, &m.opponentPower, &m.coins,
                  &m.coinsEarned, &m.coinsSpent, &m.healthUpgrades, &m.powerUpgrades, &m.lossesToUpgrade})
                *v /= n;
            list.push_back(m);
        }
    }
    return stats;
}

std::string LevelsCsv(const CampaignStats& stats) {
    std::string out = "profile,loop,level,players,matches,wins,win_rate,win_rate_low,win_rate_high";
    for (int p = 1; p <= stats.phases; ++p) out += ",win_rate_phase_" + std::to_string(p);
    out +=
        ",players_cleared,share_cleared,matches_to_clear_median,matches_to_clear_low,matches_to_clear_high,"
        "game_hours_to_clear_median,coins_earned,coins_spent,wins_after_revive\n";
    for (const auto& l : stats.levels) {
        const Rate& w = l.winRate;
        out += CsvField(l.profile) + "," + std::to_string(l.loop) + "," + std::to_string(l.level) + "," +
               std::to_string(w.players) + "," + std::to_string(w.matches) + "," + std::to_string(w.wins) + "," +
               Fixed(w.share, 4) + "," + Fixed(w.low, 4) + "," + Fixed(w.high, 4);
        // A phase no one played leaves its field empty, so it does not read as a win rate of 0.
        for (const auto& phase : l.phases) out += "," + (phase.matches > 0 ? Fixed(phase.share, 4) : "");
        out += "," + std::to_string(l.toClear.cleared) + "," + Fixed(l.toClear.ShareCleared(), 4) + "," +
               Optional(l.toClear.median, 0) + "," + Optional(l.toClear.low, 0) + "," + Optional(l.toClear.high, 0) +
               "," + Optional(l.hoursToClear.median, 4) + "," + Fixed(l.coinsEarned, 1) + "," + Fixed(l.coinsSpent, 1) +
               "," + std::to_string(l.winsAfterRevive) + "\n";
    }
    return out;
}

std::string PhasesCsv(const CampaignStats& stats) {
    std::string out = "profile,loop,level,phase,players,matches,wins,win_rate,win_rate_low,win_rate_high\n";
    for (const auto& l : stats.levels)
        for (size_t p = 0; p < l.phases.size(); ++p) {
            const Rate& r = l.phases[p];
            // Unlike the columns of LevelsCsv, a phase without matches gets no line here.
            if (r.matches == 0) continue;
            out += CsvField(l.profile) + "," + std::to_string(l.loop) + "," + std::to_string(l.level) + "," +
                   std::to_string(p + 1) + "," + std::to_string(r.players) + "," + std::to_string(r.matches) + "," +
                   std::to_string(r.wins) + "," + Fixed(r.share, 4) + "," + Fixed(r.low, 4) + "," + Fixed(r.high, 4) +
                   "\n";
        }
    return out;
}

// Uses the curve in matches, not the one in hours, so printing the time without decimals loses
// nothing.
std::string ClearCurveCsv(const CampaignStats& stats) {
    std::string out = "profile,loop,level,matches,at_risk,cleared,censored,share_cleared,share_low,share_high\n";
    for (const auto& l : stats.levels)
        for (const auto& s : l.toClear.steps)
            out += CsvField(l.profile) + "," + std::to_string(l.loop) + "," + std::to_string(l.level) + "," +
                   Fixed(s.time, 0) + "," + std::to_string(s.atRisk) + "," + std::to_string(s.cleared) + "," +
                   std::to_string(s.censored) + "," + Fixed(s.share, 4) + "," + Fixed(s.low, 4) + "," +
                   Fixed(s.high, 4) + "\n";
    return out;
}

std::string EconomyCsv(const CampaignStats& stats) {
    std::string out =
        "profile,match,players,player_health,player_power,opponent_health,opponent_power,coins,coins_earned,"
        "coins_spent,health_upgrades,power_upgrades,losses_to_upgrade,wins,wins_after_revive\n";
    for (const auto& profile : stats.profiles) {
        // A profile without rows has no entry here and gives no lines; find leaves the const map
        // untouched.
        const auto it = stats.overMatches.find(profile);
        if (it == stats.overMatches.end()) continue;
        for (const auto& m : it->second) {
            out += CsvField(profile) + "," + std::to_string(m.match) + "," + std::to_string(m.players) + "," +
                   Fixed(m.playerHealth, 2) + "," + Fixed(m.playerPower, 2) + "," + Fixed(m.opponentHealth, 2) + "," +
                   Fixed(m.opponentPower, 2) + "," + Fixed(m.coins, 2) + "," + Fixed(m.coinsEarned, 2) + "," +
                   Fixed(m.coinsSpent, 2) + "," + Fixed(m.healthUpgrades, 3) + "," + Fixed(m.powerUpgrades, 3) + "," +
                   Fixed(m.lossesToUpgrade, 2) + "," + std::to_string(m.wins) + "," +
                   std::to_string(m.winsAfterRevive) + "\n";
        }
    }
    return out;
}

}  // namespace sim
