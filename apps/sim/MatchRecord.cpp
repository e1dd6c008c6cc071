#include "MatchRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace sim {

const std::string& MatchCsvHeader() {
    static const std::string header =
        "player,profile,match,level,phase,result,revived,coins_before,coins_after,coins_spent,health_bought,"
        "power_bought,health_level,power_level,player_health,player_power,opponent,opponent_weapon,"
        "opponent_health,opponent_power,seconds,hits_given,hits_taken";
    return header;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

bool SplitCsvLine(const std::string& line, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(std::move(field));
    return !quoted;
}

std::string ToCsv(const MatchRecord& r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
    auto n = [](int v) { return std::to_string(v); };
    return n(r.player) + "," + CsvField(r.profile) + "," + n(r.match) + "," + n(r.level) + "," + n(r.phase) + "," +
           (r.won        ? "win"
            : r.timedOut ? "timeout"
                         : "loss") +
           "," + n(r.revived) + "," + n(r.coinsBefore) + "," + n(r.coinsAfter) + "," + n(r.coinsSpent) + "," +
           n(r.healthBought) + "," + n(r.powerBought) + "," + n(r.healthLevel) + "," + n(r.powerLevel) + "," +
           n(r.playerHealth) + "," + n(r.playerPower) + "," + CsvField(r.opponent) + "," + CsvField(r.opponentWeapon) +
           "," + n(r.opponentHealth) + "," + n(r.opponentPower) + "," + seconds + "," + n(r.hitsGiven) + "," +
           n(r.hitsTaken);
}

std::string ParseMatchLine(const std::string& line, MatchRecord& r) {
    std::vector<std::string> f;
    if (!SplitCsvLine(line, f) || f.size() != 23) return "expected 23 fields";
    size_t bad = f.size();
    auto integer = [&](size_t i) {
        char* end = nullptr;
        const long v = std::strtol(f[i].c_str(), &end, 10);
        if (f[i].empty() || *end != '\0') bad = std::min(bad, i);
        return static_cast<int>(v);
    };
    r = MatchRecord{};
    r.player = integer(0);
    r.profile = f[1];
    r.match = integer(2);
    r.level = integer(3);
    r.phase = integer(4);
    if (f[5] != "win" && f[5] != "loss" && f[5] != "timeout") bad = std::min<size_t>(bad, 5);
    r.won = f[5] == "win";
    r.timedOut = f[5] == "timeout";
    r.revived = integer(6) != 0;
    r.coinsBefore = integer(7);
    r.coinsAfter = integer(8);
    r.coinsSpent = integer(9);
    r.healthBought = integer(10);
    r.powerBought = integer(11);
    r.healthLevel = integer(12);
    r.powerLevel = integer(13);
    r.playerHealth = integer(14);
    r.playerPower = integer(15);
    r.opponent = f[16];
    r.opponentWeapon = f[17];
    r.opponentHealth = integer(18);
    r.opponentPower = integer(19);
    char* end = nullptr;
    r.seconds = std::strtod(f[20].c_str(), &end);
    if (f[20].empty() || *end != '\0') bad = std::min<size_t>(bad, 20);
    r.hitsGiven = integer(21);
    r.hitsTaken = integer(22);
    if (bad == f.size()) return {};
    std::vector<std::string> names;
    SplitCsvLine(MatchCsvHeader(), names);
    return "the field " + names[bad] + " holds '" + f[bad] + "'";
}

std::variant<std::vector<MatchRecord>, std::string> ReadMatchesCsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot be read";
    std::string line;
    if (!std::getline(in, line) || line != MatchCsvHeader())
        return path + ":1: not a matches.csv of the balance lab (the header line differs)";
    std::vector<MatchRecord> rows;
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        MatchRecord r;
        if (std::string problem = ParseMatchLine(line, r); !problem.empty())
            return path + ":" + std::to_string(number) + ": " + problem;
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace sim
