// The balance lab's pieces that the end-to-end runs cannot pin down: bot configs and their errors, the profile
// list, the rows' CSV form, the per-level figures computed from rows (the time to clear with the unfinished
// counted, intervals with the player as the unit), the comparison's tests, shards and campaign.txt.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "Bot.h"
#include "Campaign.h"
#include "CampaignInfo.h"
#include "CampaignStats.h"
#include "Compare.h"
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

TEST(Campaign, ShardsSplitThePlayersIntoBlocksThatTakeTheProfilesInTurn) {
    const auto all = sim::CampaignPlayers(3, 10, 0, 0);
    ASSERT_EQ(all.size(), 30u);
    EXPECT_EQ(all[0], (std::pair<size_t, long long>{0, 1}));
    EXPECT_EQ(all[1], (std::pair<size_t, long long>{1, 1}));
    EXPECT_EQ(all[3], (std::pair<size_t, long long>{0, 2}));
    for (int shards : {1, 4, 7, 30, 31}) {
        std::vector<std::pair<size_t, long long>> joined;
        for (int k = 1; k <= shards; ++k) {
            const auto block = sim::CampaignPlayers(3, 10, k, shards);
            std::map<size_t, int> perProfile;
            for (const auto& p : block) ++perProfile[p.first];
            for (const auto& [profile, count] : perProfile)  // a like share of each profile in every block
                EXPECT_LE(count, static_cast<int>(block.size() + 2) / 3) << k << "/" << shards;
            joined.insert(joined.end(), block.begin(), block.end());
        }
        EXPECT_EQ(joined, all) << shards << " shards";
    }
}

TEST(MatchCsv, ARowReadsBackAsWrittenWithCommasAndQuotesInTheProfile) {
    sim::MatchRecord r;
    r.player = 3;
    r.profile = "basic:reaction=0.2,answer=\"x\"";
    r.match = 12;
    r.loop = 2;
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
    r.healthPrice = 500;
    r.powerPrice = 100;
    const std::string line = sim::ToCsv(r);
    EXPECT_NE(line.find(",\"basic:reaction=0.2,answer=\"\"x\"\"\",12,2,2,9,win,"), std::string::npos) << line;
    EXPECT_NE(line.find(",31.250,7,2,500,100"), std::string::npos) << line;
    sim::MatchRecord back;
    ASSERT_EQ(sim::ParseMatchLine(line, back), "");
    EXPECT_EQ(sim::ToCsv(back), line);
    EXPECT_EQ(back.profile, r.profile);

    const std::string good = "1,novice,1,1,1,1,loss,0,0,20,0,0,0,0,0,100,16,A,W,100,16,9.000,0,7,100,100,";
    ASSERT_EQ(sim::ParseMatchLine(good, back), "");
    struct Case {
        std::string line;
        const char* problem;
    };
    const Case cases[] = {
        {"1,novice,1", "expected 27 fields"},
        {"1,novice,1,1,1,1,draw,0,0,20,0,0,0,0,0,100,16,A,W,100,16,9.000,0,7,100,100,",
         "the field result holds 'draw'"},
        {"1,novice,1,1,1,1,loss,2,0,20,0,0,0,0,0,100,16,A,W,100,16,9.000,0,7,100,100,", "the field revived holds '2'"},
        {"1,novice,1,1,1,1,loss,0,0,20,0,0,0,0,0,100,16,A,W,100,16,9s,0,7,100,100,", "the field seconds holds '9s'"},
        {"1,novice,0,1,1,1,loss,0,0,20,0,0,0,0,0,100,16,A,W,100,16,9.000,0,7,100,100,",
         "the field match holds 0, outside 1 to"},
        {"1,novice,1,1,1,100,loss,0,0,20,0,0,0,0,0,100,16,A,W,100,16,9.000,0,7,100,100,",
         "the field phase holds 100, outside 0 to 99"},
        {"1,novice,1,1,1,1,loss,0,0,20,0,0,0,0,0,100,16,A,W,100,16,9.000,0,7,100,99999999999,",
         "the field power_price holds '99999999999'"},
    };
    for (const auto& c : cases)
        EXPECT_NE(sim::ParseMatchLine(c.line, back).find(c.problem), std::string::npos)
            << c.line << ": " << sim::ParseMatchLine(c.line, back);
}

TEST(CampaignStats, KaplanMeierCountsThePlayersStillOnTheLevelAsCensored) {
    // Cleared at 1, 3 and 4 matches; still on the level after 2, 4 and 5.
    const sim::Survival s = sim::KaplanMeier({{4, true}, {2, false}, {1, true}, {5, false}, {4, false}, {3, true}});
    EXPECT_EQ(s.players, 6);
    EXPECT_EQ(s.cleared, 3);
    ASSERT_EQ(s.steps.size(), 5u);
    const double expected[] = {1 / 6.0, 1 / 6.0, 1 - 5 / 6.0 * 3 / 4.0, 1 - 5 / 6.0 * 3 / 4.0 * 2 / 3.0,
                               1 - 5 / 6.0 * 3 / 4.0 * 2 / 3.0};
    const int atRisk[] = {6, 5, 4, 3, 1};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(s.steps[i].share, expected[i], 1e-12) << i;
        EXPECT_EQ(s.steps[i].atRisk, atRisk[i]) << i;
    }
    EXPECT_EQ(s.steps[3].cleared, 1);
    EXPECT_EQ(s.steps[3].censored, 1);
    // Greenwood's variance on the log-log scale, worked by hand for the step at 4 matches.
    EXPECT_NEAR(s.steps[3].low, 0.2335, 5e-4);
    EXPECT_NEAR(s.steps[3].high, 0.9440, 5e-4);
    ASSERT_TRUE(s.median);
    EXPECT_EQ(*s.median, 4);  // half cleared by 4 matches, though only half of them cleared at all
    EXPECT_DOUBLE_EQ(s.ShareCleared(), 0.5);

    // Nobody cleared: no median, an empty share, and the interval says nothing either.
    const sim::Survival none = sim::KaplanMeier({{30, false}, {30, false}, {12, false}});
    EXPECT_FALSE(none.median);
    EXPECT_FALSE(none.low);
    EXPECT_EQ(none.steps.back().share, 0);
    // Everyone at once: all cleared by 9, but two players bound nothing above it.
    const sim::Survival all = sim::KaplanMeier({{9, true}, {9, true}});
    ASSERT_TRUE(all.median && all.low);
    EXPECT_EQ(*all.median, 9);
    EXPECT_FALSE(all.high);
    EXPECT_EQ(all.steps.back().share, 1);
    // Eight players ran out of matches before 9; the one left cleared at 9. The curve reaches 1 there, but on one
    // player: its interval spans everything, and the median's has no upper end.
    std::vector<std::pair<double, bool>> late(8, {8, false});
    late.push_back({9, true});
    const sim::Survival one = sim::KaplanMeier(late);
    EXPECT_EQ(one.steps.back().share, 1);
    EXPECT_EQ(one.steps.back().low, 0);
    EXPECT_FALSE(one.high);
}

TEST(CampaignStats, RatesKeepAnIntervalAtNoneAndAllAndWidenWhenPlayersDisagree) {
    const sim::Rate none = sim::RateOf({{0, 20}, {0, 20}});
    EXPECT_EQ(none.share, 0);
    EXPECT_EQ(none.low, 0);
    EXPECT_NEAR(none.high, 3.8415 / (40 + 3.8415), 1e-4);  // Wilson's upper bound for 0 of 40
    const sim::Rate all = sim::RateOf({{20, 20}, {20, 20}});
    EXPECT_NEAR(all.low, 40 / (40 + 3.8415), 1e-4);
    EXPECT_EQ(all.high, 1);
    // Half of 40 matches either way, but two players who agree against two who do not.
    const sim::Rate alike = sim::RateOf({{5, 10}, {5, 10}, {5, 10}, {5, 10}});
    const sim::Rate apart = sim::RateOf({{10, 10}, {0, 10}, {10, 10}, {0, 10}});
    EXPECT_EQ(alike.share, apart.share);
    EXPECT_GT(apart.high - apart.low, 2 * (alike.high - alike.low));
    EXPECT_EQ(apart.players, 4);
    EXPECT_EQ(apart.matches, 40);
}

// Rows of one player: `results` on level `level` of `loop`, phases counting up with each win.
std::vector<sim::MatchRecord> Player(const std::string& profile, int player, int level, const std::string& results,
                                     int firstMatch = 1, int loop = 1) {
    std::vector<sim::MatchRecord> rows;
    int phase = 1;
    for (char c : results) {
        sim::MatchRecord r;
        r.profile = profile;
        r.player = player;
        r.match = firstMatch + static_cast<int>(rows.size());
        r.loop = loop;
        r.level = level;
        r.phase = phase;
        r.won = c == 'W' || c == 'R';
        r.revived = c == 'R';
        r.seconds = 36;
        r.coinsBefore = 0;
        r.coinsAfter = r.won ? 100 : 20;
        r.coinsSpent = 10;
        r.healthPrice = 200;
        r.powerPrice = 150;
        rows.push_back(r);
        if (r.won) phase = phase % 9 + 1;
    }
    return rows;
}

TEST(CampaignStats, LevelsCountWinsByPhaseTheTimeToClearAndEachLoopApart) {
    // Player 1 clears level 1 in 11 matches (two losses on the way) and goes on to level 2; player 2 never
    // clears it; player 3 clears it in 9 and comes back to it in a second loop.
    std::vector<sim::MatchRecord> rows = Player("p", 1, 1, "LWWWRLWWWWW");
    for (auto& r : Player("p", 1, 2, "LW", 12)) rows.push_back(r);
    for (auto& r : Player("p", 2, 1, "WLLLWL")) rows.push_back(r);
    for (auto& r : Player("p", 3, 1, "WWWWWWWWW")) rows.push_back(r);
    for (auto& r : Player("p", 3, 1, "LL", 10, 2)) rows.push_back(r);
    for (auto& r : Player("q", 1, 1, "W")) rows.push_back(r);
    std::reverse(rows.begin(), rows.end());  // the order of the rows must not matter

    const sim::CampaignStats stats = sim::ComputeStats(rows, {"q", "p"}, {2, 20});
    ASSERT_EQ(stats.levels.size(), 4u);
    EXPECT_EQ(stats.levels[0].profile, "q");  // in the order given, not by name
    const sim::LevelStats& one = stats.levels[1];
    EXPECT_EQ(one.profile, "p");
    EXPECT_EQ(one.loop, 1);
    EXPECT_EQ(one.level, 1);
    EXPECT_EQ(one.players(), 3);
    EXPECT_EQ(one.winRate.matches, 26);
    EXPECT_EQ(one.winRate.wins, 20);
    EXPECT_EQ(one.winsAfterRevive, 1);
    EXPECT_EQ(one.phases[0].matches, 4);  // players 1 and 3 one each, player 2 two
    EXPECT_EQ(one.phases[0].wins, 3);
    EXPECT_EQ(one.phases[0].players, 3);
    EXPECT_EQ(one.phases[1].matches, 6);  // player 1's win; player 2's three losses and a win; player 3's win
    EXPECT_EQ(one.phases[1].wins, 3);
    EXPECT_EQ(one.phases[1].players, 3);
    EXPECT_EQ(one.toClear.cleared, 2);
    ASSERT_TRUE(one.toClear.median);
    // Cleared at 9 and 11; the player still on it after 6 leaves two at risk at 9, one of whom clears there.
    EXPECT_EQ(*one.toClear.median, 9);
    const sim::LevelStats& second = stats.levels[3];
    EXPECT_EQ(second.loop, 2);  // the second pass is a cell of its own
    EXPECT_EQ(second.level, 1);
    EXPECT_EQ(second.players(), 1);
    EXPECT_EQ(stats.levels[2].level, 2);
    EXPECT_EQ(stats.levels[2].toClear.cleared, 0);

    const std::string csv = sim::LevelsCsv(stats);
    EXPECT_NE(csv.find("\np,1,1,3,26,20,0.7692,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2,0.6667,9,9,,"), std::string::npos) << csv;  // cleared, share, median, interval (no top)
    EXPECT_NE(csv.find("\np,2,1,1,2,0,0.0000,0.0000,"), std::string::npos) << csv;

    // The economy by match: at match 1 every player of p stands on level 1, phase 1.
    const auto& first = stats.overMatches.at("p").front();
    EXPECT_EQ(first.match, 1);
    EXPECT_EQ(first.players, 3);
    EXPECT_DOUBLE_EQ(first.position, 1);
    // 150 for the cheaper upgrade, 20 coins after a loss, 100 after a win: 7 payouts short, or 3.
    EXPECT_DOUBLE_EQ(first.lossesToUpgrade, (7 + 3 + 3) / 3.0);
    // At match 10 player 1 is at phase 8 of level 1, player 3 at the start of the second loop (two levels on).
    const auto& tenth = stats.overMatches.at("p")[9];
    EXPECT_EQ(tenth.players, 2);
    EXPECT_DOUBLE_EQ(tenth.position, ((1 + 7.0 / 9) + 3) / 2);
}

TEST(Compare, BenjaminiHochbergAdjustsInTheOrderGiven) {
    const auto q = sim::BenjaminiHochberg({0.01, 0.04, 0.03, 0.005});
    const double expected[] = {0.02, 0.04, 0.04, 0.02};
    ASSERT_EQ(q.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(q[i], expected[i], 1e-12) << i;
    EXPECT_EQ(sim::BenjaminiHochberg({0.9, 0.8})[0], 0.9);
    EXPECT_TRUE(sim::BenjaminiHochberg({}).empty());
}

std::vector<sim::PlayerLevel> Players(int count, int wins, int matches, int toClear) {
    std::vector<sim::PlayerLevel> out;
    for (int i = 0; i < count; ++i)
        out.push_back({.player = i + 1, .matches = matches, .wins = wins, .matchesToClear = toClear});
    return out;
}

TEST(Compare, PermutationTestsFlagRealChangesAndNotTheAbsenceOfAny) {
    // Nobody won and nobody cleared, in either run: no evidence at all, however many players.
    EXPECT_EQ(sim::WinRateChangeP(Players(40, 0, 30, 0), Players(40, 0, 30, 0), 1), 1);
    EXPECT_EQ(sim::TimeToClearChangeP(Players(40, 0, 30, 0), Players(40, 0, 30, 0), 1), 1);
    // One lucky player of B among players who all lost: not a change.
    auto oneLucky = Players(15, 0, 20, 0);
    oneLucky[3].wins = 4;
    EXPECT_GT(sim::WinRateChangeP(Players(15, 0, 20, 0), oneLucky, 2), 0.2);
    // Every player of B wins half where every player of A wins a tenth; B clears in 10 where A needs 20.
    EXPECT_LT(sim::WinRateChangeP(Players(10, 2, 20, 0), Players(10, 10, 20, 0), 3), 0.001);
    EXPECT_LT(sim::TimeToClearChangeP(Players(10, 9, 20, 20), Players(10, 9, 10, 10), 4), 0.001);
    // The same seed gives the same p-value.
    auto mixed = Players(12, 5, 20, 0);
    for (size_t i = 0; i < mixed.size(); i += 3) mixed[i].wins = 9, mixed[i].matchesToClear = 18;
    EXPECT_EQ(sim::WinRateChangeP(Players(12, 6, 20, 0), mixed, 7),
              sim::WinRateChangeP(Players(12, 6, 20, 0), mixed, 7));
}

TEST(CampaignInfo, TheRunReadsBackAsWrittenAndABadLineIsNamed) {
    sim::RunInfo run;
    run.partial = true;
    run.seed = 18446744073709551615ull;
    run.matchesPerPlayer = 30;
    run.playersPerProfile = 40;
    run.playersFinished = 53;
    run.profiles = {{"novice", "reaction=0.18,answer=0.55,attack=0.8,buy=cheapest"}, {"idle", "never swipes"}};
    run.command = sim::ShellQuoted({"torvane-sim", "--profile", "novice,idle", "--report", "my report", "it's"});
    run.contentDir = "/content";
    run.contentFingerprint = "sha256:00ff";
    run.buildCommit = "abc-modified";
    run.compiler = "GCC 12.2.0 (RelWithDebInfo)";
    run.content = {8, 20};
    run.shard = 2;
    run.shards = 4;
    EXPECT_EQ(run.command, "torvane-sim --profile novice,idle --report 'my report' 'it'\\''s'");
    const std::string text = sim::CampaignText(run);
    auto back = sim::ParseCampaignText(text, "campaign.txt");
    ASSERT_TRUE(std::holds_alternative<sim::RunInfo>(back)) << std::get<std::string>(back);
    EXPECT_EQ(sim::CampaignText(std::get<sim::RunInfo>(back)), text);

    auto bad = sim::ParseCampaignText("# torvane-sim campaign\nseed=1\nshard=5/4\n", "r/campaign.txt");
    ASSERT_TRUE(std::holds_alternative<std::string>(bad));
    EXPECT_EQ(std::get<std::string>(bad), "r/campaign.txt:3: shard holds '5/4'");
    EXPECT_TRUE(std::holds_alternative<std::string>(sim::ParseCampaignText("status=complete\n", "x")));
}

}  // namespace
