#include "CampaignStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "game/match/GameManager.h"

namespace sim {
namespace {

std::string Fixed(double v, int decimals) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

}  // namespace

bool ClearsLevel(const MatchRecord& r) { return r.won && r.phase >= Torvane::GameManager::maxLevelPhases - 1; }

Estimate EstimateOf(const std::vector<double>& values) {
    Estimate e;
    e.count = static_cast<int>(values.size());
    if (values.empty()) return e;
    double sum = 0;
    for (double v : values) sum += v;
    e.mean = sum / e.count;
    if (e.count > 1) {
        double squares = 0;
        for (double v : values) squares += (v - e.mean) * (v - e.mean);
        e.error = std::sqrt(squares / (e.count - 1)) / std::sqrt(static_cast<double>(e.count));
    }
    return e;
}

CampaignStats ComputeStats(const std::vector<MatchRecord>& input, const std::vector<std::string>& profiles) {
    CampaignStats stats;
    stats.profiles = profiles;
    std::vector<const MatchRecord*> rows;
    for (const auto& r : input) rows.push_back(&r);
    std::stable_sort(rows.begin(), rows.end(), [](const MatchRecord* a, const MatchRecord* b) {
        return std::tie(a->profile, a->player, a->match) < std::tie(b->profile, b->player, b->match);
    });
    for (const MatchRecord* r : rows) {
        stats.phases = std::max(stats.phases, r->phase);
        if (std::find(stats.profiles.begin(), stats.profiles.end(), r->profile) == stats.profiles.end())
            stats.profiles.push_back(r->profile);
    }

    std::map<std::tuple<std::string, int, int>, PlayerLevel> players;  // (profile, level, player)
    std::map<std::pair<std::string, int>, LevelStats> levels;
    for (const MatchRecord* r : rows) {
        PlayerLevel& p = players[{r->profile, r->level, r->player}];
        ++p.matches;
        p.seconds += r->seconds;
        p.coinsEarned += r->CoinsEarned();
        p.coinsSpent += r->coinsSpent;
        if (r->won) ++p.wins;
        if (ClearsLevel(*r) && p.matchesToClear == 0) {
            p.matchesToClear = p.matches;
            p.secondsToClear = p.seconds;
        }
        LevelStats& l = levels[{r->profile, r->level}];
        l.profile = r->profile;
        l.level = r->level;
        ++l.matches;
        if (r->won) ++l.wins;
        l.phaseMatches.resize(static_cast<size_t>(stats.phases));
        l.phaseWins.resize(static_cast<size_t>(stats.phases));
        if (r->phase >= 1) {
            ++l.phaseMatches[static_cast<size_t>(r->phase - 1)];
            if (r->won) ++l.phaseWins[static_cast<size_t>(r->phase - 1)];
        }
    }
    for (const auto& [key, p] : players) stats.perPlayer[{std::get<0>(key), std::get<1>(key)}].push_back(p);

    for (const auto& profile : stats.profiles) {
        for (auto& [key, l] : levels) {
            if (key.first != profile) continue;
            l.phaseMatches.resize(static_cast<size_t>(stats.phases));
            l.phaseWins.resize(static_cast<size_t>(stats.phases));
            const auto& list = stats.perPlayer[key];
            std::vector<double> winRates, toClear, hours;
            double earned = 0, spent = 0;
            for (const auto& p : list) {
                winRates.push_back(static_cast<double>(p.wins) / p.matches);
                if (p.matchesToClear > 0) {
                    toClear.push_back(p.matchesToClear);
                    hours.push_back(p.secondsToClear / 3600.0);
                }
                earned += static_cast<double>(p.coinsEarned);
                spent += static_cast<double>(p.coinsSpent);
            }
            l.players = static_cast<int>(list.size());
            l.winRate = EstimateOf(winRates);
            l.matchesToClear = EstimateOf(toClear);
            l.hoursToClear = EstimateOf(hours);
            l.coinsEarned = earned / l.players;
            l.coinsSpent = spent / l.players;
            stats.levels.push_back(l);
        }
    }
    return stats;
}

std::string LevelsCsv(const CampaignStats& stats) {
    std::string out = "profile,level,players,matches,wins,win_rate";
    for (int p = 1; p <= stats.phases; ++p) out += ",win_rate_phase_" + std::to_string(p);
    out += ",players_cleared,matches_to_clear,game_hours_to_clear,coins_earned,coins_spent\n";
    for (const auto& l : stats.levels) {
        out += CsvField(l.profile) + "," + std::to_string(l.level) + "," + std::to_string(l.players) + "," +
               std::to_string(l.matches) + "," + std::to_string(l.wins) + "," +
               Fixed(static_cast<double>(l.wins) / l.matches, 4);
        for (size_t p = 0; p < l.phaseMatches.size(); ++p) {
            out += ",";
            if (l.phaseMatches[p] > 0) out += Fixed(static_cast<double>(l.phaseWins[p]) / l.phaseMatches[p], 4);
        }
        out += "," + std::to_string(l.cleared()) + ",";
        if (l.cleared() > 0)
            out += Fixed(l.matchesToClear.mean, 2) + "," + Fixed(l.hoursToClear.mean, 4);
        else
            out += ",";
        out += "," + Fixed(l.coinsEarned, 1) + "," + Fixed(l.coinsSpent, 1) + "\n";
    }
    return out;
}

}  // namespace sim
