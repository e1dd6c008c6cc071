// The balance lab's pieces that the end-to-end runs cannot pin down: bot configs and their errors, the profile
// list, the rows' CSV form, and the per-level figures computed from rows.
#include <gtest/gtest.h>

#include <set>

#include "Bot.h"
#include "Campaign.h"
#include "CampaignStats.h"
#include "MatchRecord.h"

namespace {

// Each bot name stands for a full set of defaults, and a parameter after the colon overrides just
// the value it names. So "expert:answer=0.5,buy=health" keeps the expert's reaction of 0.12 and
// attack of 1. The idle bot has no such values and describes itself in words.
TEST(BotConfig, NamesAndParametersGiveTheirSkill) {
    struct Case {
        const char* text;
        const char* described;
    };
    const Case cases[] = {
        {"basic", "reaction=0.1,answer=0.8,attack=0.952,buy=none"},
        {"basic:reaction=0.25,answer=0.8,attack=1.2", "reaction=0.25,answer=0.8,attack=1.2,buy=none"},
        {"novice", "reaction=0.18,answer=0.55,attack=0.8,buy=cheapest"},
        {"expert:answer=0.5,buy=health", "reaction=0.12,answer=0.5,attack=1,buy=health"},
        {"average:buy=none", "reaction=0.15,answer=0.6,attack=0.9,buy=none"},
        {"idle", "never swipes"},
    };
    for (const auto& c : cases) {
        auto config = sim::ParseBotConfig(c.text);
        // The streamed std::get<std::string> runs only when the assertion fails. By then the
        // variant holds the error text, so the get cannot throw.
        ASSERT_TRUE(std::holds_alternative<sim::BotConfig>(config)) << c.text << ": " << std::get<std::string>(config);
        EXPECT_EQ(std::get<sim::BotConfig>(config).Describe(), c.described) << c.text;
        // The config keeps the text it was parsed from, not the filled-in description.
        EXPECT_EQ(std::get<sim::BotConfig>(config).text, c.text);
    }
}

TEST(BotConfig, BadConfigsAreRefusedWithWhatIsWrong) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Every row breaks one rule: an unknown bot, parameters on a bot without them, an empty
    // parameter after the colon, an unknown name, a number out of range or unreadable, or an
    // unknown buying rule. NaN has its own row because every ordered comparison with it is false,
    // so a plain "below the minimum or above the maximum" test would let it through.
    const Case cases[] = {
        {"wizard", "unknown bot 'wizard' (idle, basic, novice, average, expert)"},
        {"idle:answer=1", "the idle bot takes no parameters"},
        {"basic:", "a parameter is NAME=VALUE, found ''"},
        {"basic:speed=2", "unknown parameter 'speed' (reaction, answer, attack, buy)"},
        {"basic:answer=1.5", "answer takes a number from 0 to 1 (a share), found '1.5'"},
        {"novice:reaction=fast", "reaction takes a number from 0 to 5 (seconds), found 'fast'"},
        {"basic:attack=0", "attack takes a number from 0.05 to 20 (attacks a second), found '0'"},
        {"basic:attack=nan", "attack takes a number"},
        {"expert:buy=all", "buy is none, cheapest, health or power, found 'all'"},
    };
    for (const auto& c : cases) {
        auto config = sim::ParseBotConfig(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(config)) << c.text;
        // A substring is enough, which lets the NaN row give just the start of its message.
        EXPECT_NE(std::get<std::string>(config).find(c.message), std::string::npos)
            << c.text << ": " << std::get<std::string>(config);
    }
}

TEST(BotConfig, AProfileListKeepsParametersWithTheirBot) {
    // The comma separates both bots and parameters, so the splitter has to tell them apart.
    // "answer=0.5" continues the parameter list that "basic:" opened, while "expert:buy=power"
    // starts a new bot.
    auto split = sim::SplitBotConfigs("novice,basic:reaction=0.2,answer=0.5,expert:buy=power,attack=1");
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(split));
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(std::get<0>(split),
              (std::vector<std::string>{"novice", "basic:reaction=0.2,answer=0.5", "expert:buy=power,attack=1"}));
    // A bare parameter needs an open list before it. The first text has no bot in front of it, and
    // in the second "novice" has no colon, so neither has a list to continue.
    for (const char* bad : {"answer=0.5,novice", "novice,answer=0.5"}) {
        auto refused = sim::SplitBotConfigs(bad);
        ASSERT_TRUE(std::holds_alternative<std::string>(refused)) << bad;
        EXPECT_NE(std::get<std::string>(refused).find("'answer=0.5' is a parameter"), std::string::npos);
    }
}

TEST(Campaign, EveryPlayerOfEveryProfileAndRunHasItsOwnSeed) {
    std::set<uint64_t> seeds;
    for (uint64_t run : {1, 2})
        for (const char* profile : {"novice", "expert", "expert:answer=0.5"})
            for (long long player = 1; player <= 50; ++player) seeds.insert(sim::PlayerSeed(run, profile, player));
    // A set drops duplicates, so one collision among the 300 combinations would make it smaller.
    // "expert" and "expert:answer=0.5" must differ too: the whole config text counts, not just the
    // bot's name.
    EXPECT_EQ(seeds.size(), 2u * 3u * 50u);
    // Equal inputs must give equal seeds, or a run could not be repeated.
    EXPECT_EQ(sim::PlayerSeed(7, "novice", 3), sim::PlayerSeed(7, "novice", 3));
}

TEST(MatchCsv, ARowReadsBackAsWrittenWithCommasAndQuotesInTheProfile) {
    sim::MatchRecord r;
    r.player = 3;
    r.profile = "basic:reaction=0.2,answer=\"x\"";
    r.match = 12;
    r.level = 2;
    r.phase = 9;
    r.won = true;
    r.coinsBefore = 40;
    r.coinsAfter = 1940;
    r.coinsSpent = 300;
    r.healthLevel = 4;
    r.opponent = "Agent_2";
    r.opponentWeapon = "Weapon_1";
    r.seconds = 31.25;
    r.hitsGiven = 7;
    r.hitsTaken = 2;
    const std::string line = sim::ToCsv(r);
    // The profile holds commas and quotes, so it is wrapped in quotes and each inner quote is
    // doubled. The last inner quote and the closing one make three in a row.
    EXPECT_NE(line.find(",\"basic:reaction=0.2,answer=\"\"x\"\"\",12,"), std::string::npos) << line;
    sim::MatchRecord back;
    // ParseMatchLine returns the error text, and an empty string means success.
    ASSERT_EQ(sim::ParseMatchLine(line, back), "");
    // Writing the parsed record again and comparing lines covers every column at once, including
    // those the test left at their defaults.
    EXPECT_EQ(sim::ToCsv(back), line);
    EXPECT_EQ(back.profile, r.profile);

    // This row has all 23 fields, so it passes the count and fails on the sixth, the result.
    EXPECT_EQ(sim::ParseMatchLine("1,novice,1,1,1,draw,0,0,20,0,0,0,0,0,100,16,A,W,100,16,9.000,0,7", back),
              "the field result holds 'draw'");
    EXPECT_EQ(sim::ParseMatchLine("1,novice,1", back), "expected 23 fields");
}

// Rows of one player: `results` on level `level`, phases counting up with each win.
std::vector<sim::MatchRecord> Player(const std::string& profile, int player, int level, const std::string& results,
                                     int firstMatch = 1) {
    std::vector<sim::MatchRecord> rows;
    int phase = 1;
    for (char c : results) {
        sim::MatchRecord r;
        r.profile = profile;
        r.player = player;
        // The row is not yet in the vector here, so its size is the number of earlier matches and
        // the first row gets firstMatch itself.
        r.match = firstMatch + static_cast<int>(rows.size());
        r.level = level;
        r.phase = phase;
        r.won = c == 'W';
        // 36 seconds is a hundredth of an hour, which keeps the expected hours easy to check.
        r.seconds = 36;
        r.coinsBefore = 0;
        r.coinsAfter = r.won ? 100 : 20;
        r.coinsSpent = 10;
        rows.push_back(r);
        // A loss repeats the phase and a win moves on, with 9 wrapping to 1. "WLLLWL" therefore
        // plays phases 1, 2, 2, 2, 2, 3.
        if (r.won) phase = phase % 9 + 1;
    }
    return rows;
}

TEST(CampaignStats, LevelsCountWinsByPhaseAndTheMatchesToTheClearingWin) {
    // Player 1 clears level 1 in 11 matches (two losses on the way) and goes on to level 2; player 2 never
    // clears it.
    std::vector<sim::MatchRecord> rows = Player("p", 1, 1, "LWWWWLWWWWW");
    for (auto& r : Player("p", 1, 2, "LW", 12)) rows.push_back(r);
    for (auto& r : Player("p", 2, 1, "WLLLWL")) rows.push_back(r);
    for (auto& r : Player("q", 1, 1, "W")) rows.push_back(r);
    std::reverse(rows.begin(), rows.end());  // the order of the rows must not matter

    const sim::CampaignStats stats = sim::ComputeStats(rows, {"q", "p"});
    ASSERT_EQ(stats.levels.size(), 3u);
    EXPECT_EQ(stats.levels[0].profile, "q");  // in the order given, not by name
    const sim::LevelStats& one = stats.levels[1];
    EXPECT_EQ(one.profile, "p");
    EXPECT_EQ(one.level, 1);
    EXPECT_EQ(one.players, 2);
    EXPECT_EQ(one.matches, 17);
    EXPECT_EQ(one.wins, 11);
    // Player 1 plays phase 1 twice, a loss and then the win, and player 2 plays it once.
    EXPECT_EQ(one.phaseMatches[0], 3);  // player 1's one, player 2's one
    EXPECT_EQ(one.phaseWins[0], 2);
    EXPECT_EQ(one.phaseMatches[1], 5);  // player 1's win; player 2's three losses and a win
    EXPECT_EQ(one.phaseWins[1], 2);
    EXPECT_EQ(one.cleared(), 1);
    // Only players who cleared the level enter this mean, so player 2's six matches do not pull it
    // down.
    EXPECT_DOUBLE_EQ(one.matchesToClear.mean, 11);
    EXPECT_DOUBLE_EQ(one.hoursToClear.mean, 11 * 36 / 3600.0);
    // This is the mean of the players' own rates, about 0.576, not the pooled 11/17 of about
    // 0.647. A player with many matches weighs no more than one with few.
    EXPECT_DOUBLE_EQ(one.winRate.mean, (9.0 / 11 + 2.0 / 6) / 2);
    EXPECT_GT(one.winRate.error, 0);
    // Coins are averaged over both players, cleared or not: (900 + 40 + 200 + 80) / 2 = 610.
    EXPECT_DOUBLE_EQ(one.coinsEarned, (9 * 100 + 2 * 20 + 2 * 100 + 4 * 20) / 2.0);
    EXPECT_DOUBLE_EQ(one.coinsSpent, (11 * 10 + 6 * 10) / 2.0);
    EXPECT_EQ(stats.levels[2].level, 2);
    EXPECT_EQ(stats.levels[2].cleared(), 0);

    const std::string csv = sim::LevelsCsv(stats);
    // After the counts come the pooled rate 11/17 and then the rate of each phase: 2/3, 2/5 and
    // 1/2.
    EXPECT_NE(csv.find("\np,1,2,17,11,0.6471,0.6667,0.4000,0.5000,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",1,11.00,0.1100,610.0,85.0\n"), std::string::npos) << csv;
    // Phases nobody played stay blank instead of reading as zero. The same goes for the two
    // clearing means when the cleared count is 0.
    EXPECT_NE(csv.find("\np,2,1,2,1,0.5000,0.5000,,,,,,,,,0,,,120.0,20.0\n"), std::string::npos) << csv;
}

}  // namespace
