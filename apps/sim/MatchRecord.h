// One simulated player's match as the balance lab records it, and the matches.csv file made of such rows.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace sim {

struct MatchRecord {
    int player = 0;       // 1-based within its profile
    std::string profile;  // the bot config as given
    int match = 0;        // 1-based within the player's campaign
    int loop = 1;         // the pass through the levels: 1 the first, 2 once the last level is cleared, ...
    int level = 0;        // the level played, as shown to the player (1-based)
    int phase = 0;        // the phase played (the counter before the match)
    bool won = false;
    bool timedOut = false;  // neither fighter fell within the bot's time limit (not won)
    bool revived = false;   // the loss was followed by the scene's one revive
    int coinsBefore = 0;    // at the start of the match, after the upgrades bought before it
    int coinsAfter = 0;     // after the match's payout
    int coinsSpent = 0;     // on the upgrades bought before the match
    int healthBought = 0;   // upgrades bought before this match
    int powerBought = 0;
    int healthLevel = 0;  // upgrades bought so far, this match's included
    int powerLevel = 0;
    int playerHealth = 0;  // the fighters as the match starts
    int playerPower = 0;
    std::string opponent;        // the opponent's record ID
    std::string opponentWeapon;  // the opponent's weapon's record ID
    int opponentHealth = 0;
    int opponentPower = 0;
    double seconds = 0;  // the match's length on the game clock, the revived part included
    int hitsGiven = 0;
    int hitsTaken = 0;
    int healthPrice = 0;  // what the next upgrades cost while the match is played (and after it)
    int powerPrice = 0;
    std::string replay;  // the match as a replay's code, from its scene's build to its game over; empty: none

    int CoinsEarned() const { return coinsAfter - coinsBefore; }
};

// The header line of matches.csv, without the line end.
const std::string& MatchCsvHeader();
// One line of matches.csv, without the line end; the same record always gives the same text.
std::string ToCsv(const MatchRecord& r);
// Parses one line of matches.csv (not the header); returns an empty text, or what is wrong with it.
std::string ParseMatchLine(const std::string& line, MatchRecord& out);
// Reads a matches.csv; the message names the file and the line of the first fault.
std::variant<std::vector<MatchRecord>, std::string> ReadMatchesCsv(const std::string& path);

// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text);
// Splits one CSV line into fields; false for an unclosed quote.
bool SplitCsvLine(const std::string& line, std::vector<std::string>& fields);

}  // namespace sim
