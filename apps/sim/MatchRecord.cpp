// matches.csv's columns are one table: each names its field and how it is written and read back, so that the
// header, the writer and the reader cannot drift apart and a new column is one line.
#include "MatchRecord.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <tuple>

namespace sim {
namespace {

// Turns match records into lines of CSV and back by walking one table of columns, so a field's
// place in the table is its place in the file. Writing joins the columns' texts with commas.
// Reading first splits a line into unquoted fields, hands field i to column i's reader, and then
// checks the ranges of the counters. A whole file is read only after its first line equals the
// generated header, and the first bad line ends the read with a message in place of rows.
struct Column {
    const char* name;
    std::string (*write)(const MatchRecord&);
    bool (*read)(MatchRecord&, const std::string&);  // false: the text is no value of the column
};

// The whole text must be one number that fits 32 bits: "12" gives 12, "12x" and "" fail. `out`
// keeps its old value on failure.
bool ReadInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like an overflow here.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// Column.
#define TORVANE_INT_COLUMN(NAME, MEMBER)                                              \
    Column {                                                                          \
        NAME, [](const MatchRecord& r) { return std::to_string(r.MEMBER); },          \
            [](MatchRecord& r, const std::string& t) { return ReadInt(t, r.MEMBER); } \
    }
// The writer quotes through CsvField; the reader takes the text as it is, because SplitCsvLine has
// already removed the quoting.
#define TORVANE_TEXT_COLUMN(NAME, MEMBER)                                                                         \
    Column {                                                                                                      \
        NAME, [](const MatchRecord& r) { return CsvField(r.MEMBER); }, [](MatchRecord& r, const std::string& t) { \
            r.MEMBER = t;                                                                                         \
            return true;                                                                                          \
        }                                                                                                         \
    }

const Column kColumns[] = {
    TORVANE_INT_COLUMN("player", player),
    TORVANE_TEXT_COLUMN("profile", profile),
    TORVANE_INT_COLUMN("match", match),
    TORVANE_INT_COLUMN("loop", loop),
    TORVANE_INT_COLUMN("level", level),
    TORVANE_INT_COLUMN("phase", phase),
    {"result", [](const MatchRecord& r) -> std::string { return r.won        ? "win"
                                                                : r.timedOut ? "timeout"
                                                                             : "loss"; },
     [](MatchRecord& r, const std::string& t) {
         // Both flags are set from the text: "win" gives won, "timeout" gives timedOut, and "loss"
         // leaves both false, so it needs the test of its own below. Any other word is refused.
         r.won = t == "win";
         r.timedOut = t == "timeout";
         return r.won || r.timedOut || t == "loss";
     }},
    {"revived", [](const MatchRecord& r) -> std::string { return r.revived ? "1" : "0"; },
     [](MatchRecord& r, const std::string& t) {
         // "0" must be tested apart from "1", or a damaged field would pass as not revived.
         r.revived = t == "1";
         return r.revived || t == "0";
     }},
    TORVANE_INT_COLUMN("coins_before", coinsBefore),
    TORVANE_INT_COLUMN("coins_after", coinsAfter),
    TORVANE_INT_COLUMN("coins_spent", coinsSpent),
    TORVANE_INT_COLUMN("health_bought", healthBought),
    TORVANE_INT_COLUMN("power_bought", powerBought),
    TORVANE_INT_COLUMN("health_level", healthLevel),
    TORVANE_INT_COLUMN("power_level", powerLevel),
    TORVANE_INT_COLUMN("player_health", playerHealth),
    TORVANE_INT_COLUMN("player_power", playerPower),
    TORVANE_TEXT_COLUMN("opponent", opponent),
    TORVANE_TEXT_COLUMN("opponent_weapon", opponentWeapon),
    TORVANE_INT_COLUMN("opponent_health", opponentHealth),
    TORVANE_INT_COLUMN("opponent_power", opponentPower),
    {"seconds",
     [](const MatchRecord& r) {
         // Three decimals are kept, so 12.3456 is written as 12.346 and reads back as that.
         char text[32];
         std::snprintf(text, sizeof text, "%.3f", r.seconds);
         return std::string(text);
     },
     [](MatchRecord& r, const std::string& t) {
         char* end = nullptr;
         r.seconds = std::strtod(t.c_str(), &end);
         // strtod on an empty text also stops at the terminator, so emptiness is tested apart from
         // trailing characters.
         return !t.empty() && *end == '\0';
     }},
    TORVANE_INT_COLUMN("hits_given", hitsGiven),
    TORVANE_INT_COLUMN("hits_taken", hitsTaken),
    TORVANE_INT_COLUMN("health_price", healthPrice),
    TORVANE_INT_COLUMN("power_price", powerPrice),
    // The exact match behind the row: `torvane-sim --replay FILE` with the code in FILE, or index.html#replay=CODE.
    TORVANE_TEXT_COLUMN("replay", replay),
};
// Far above the game's phase positions; a bound keeps a damaged file from making tables of any size.
constexpr int kMaxPhase = 99;
constexpr size_t kColumnCount = sizeof kColumns / sizeof *kColumns;

#undef TORVANE_INT_COLUMN
#undef TORVANE_TEXT_COLUMN

}  // namespace

const std::string& MatchCsvHeader() {
    // Built once, on the first call, and then shared; the returned reference stays valid until the
    // program ends.
    static const std::string header = [] {
        std::string h;
        for (const auto& c : kColumns) h += (h.empty() ? "" : ",") + std::string(c.name);
        return h;
    }();
    return header;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b", which SplitCsvLine turns
        // back into a"b.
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
            // Two quotes in a row inside a quoted part stand for one; the extra step of `i` keeps
            // the second from closing the part.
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
            // A moved-from string holds an unspecified value, so it is emptied before the next
            // field grows in it.
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here: "a," gives two fields, the second
    // empty, and an empty line gives one.
    fields.push_back(std::move(field));
    return !quoted;
}

std::string ToCsv(const MatchRecord& r) {
    std::string line;
    for (size_t i = 0; i < kColumnCount; ++i) {
        if (i) line += ',';
        line += kColumns[i].write(r);
    }
    return line;
}

// On failure `r` may be partly filled, so the caller must use it only when the returned text is
// empty.
std::string ParseMatchLine(const std::string& line, MatchRecord& r) {
    std::vector<std::string> f;
    if (!SplitCsvLine(line, f) || f.size() != kColumnCount)
        return "expected " + std::to_string(kColumnCount) + " fields";
    // Starts from the defaults, so nothing of an earlier line stays in a record that is used
    // again.
    r = MatchRecord{};
    for (size_t i = 0; i < kColumnCount; ++i)
        if (!kColumns[i].read(r, f[i])) return "the field " + std::string(kColumns[i].name) + " holds '" + f[i] + "'";
    // Numbers that count something start at 1; the phase counter stays within a level's phase positions.
    for (const auto& [name, value, low, high] :
         {std::tuple{"player", r.player, 1, INT32_MAX}, std::tuple{"match", r.match, 1, INT32_MAX},
          std::tuple{"loop", r.loop, 1, INT32_MAX}, std::tuple{"level", r.level, 1, INT32_MAX},
          std::tuple{"phase", r.phase, 0, kMaxPhase}})
        if (value < low || value > high)
            return "the field " + std::string(name) + " holds " + std::to_string(value) + ", outside " +
                   std::to_string(low) + " to " + std::to_string(high);
    return {};
}

std::variant<std::vector<MatchRecord>, std::string> ReadMatchesCsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot be read";
    std::string line;
    // An empty file fails here too, since there is no first line to read. The exact comparison is
    // what lets the fields be read by position afterwards.
    if (!std::getline(in, line) || line != MatchCsvHeader())
        return path +
               ":1: not a matches.csv of this balance lab (the header line differs; a report of an older "
               "torvane-sim must be made again)";
    std::vector<MatchRecord> rows;
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        MatchRecord r;
        if (std::string problem = ParseMatchLine(line, r); !problem.empty())
            return path + ":" + std::to_string(number) + ": " + problem;
        rows.push_back(std::move(r));
    }
    // A file with the header alone gives an empty list, which is not an error.
    return rows;
}

}  // namespace sim
