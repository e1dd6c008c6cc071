// The match controller on the real match scene: start-up, the start, payouts, level progress and revives.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

namespace {

using testing_support::GameFixture;

// Plays matches by calling the controller directly, StartGame, then OnGameOver with true for a
// win, then perhaps OnPlayerRevive, and compares the saved records, labels, cameras and panels
// with the expected outcome. A test that begins in mid-progress puts its keys into an in-memory
// store before StartApp, because the records are read at start-up. The helpers read the rows of
// ten phase indicators, one in the top bar and one on the game-over panel, and tell whether an
// object is really showing.
class MatchControllerTest : public GameFixture {
protected:
    platform::Color IndicatorColor(const std::string& row, int i) {
        return app->world().Find(row + "/Phase" + std::to_string(i))->GetComponent<platform::Image>()->color();
    }
    // Counts matches over Phase0 to Phase9, wherever they stand in the row. Tests that care about
    // the order also check the first ones one by one.
    int ColouredIndicators(const std::string& row) {
        int n = 0;
        for (int i = 0; i < 10; ++i) n += IndicatorColor(row, i) == kReached;
        return n;
    }
    // Looks at the whole chain of parents: an object that is switched on under a hidden panel
    // counts as not active.
    bool Active(const std::string& path) { return app->world().Find(path)->activeInHierarchy(); }
    // Compared with ==, so a shade that is merely close counts as not reached.
    static constexpr platform::Color kReached{1.0f, 213 / 255.0f, 74 / 255.0f, 1.0f};
    const std::string kHudRow = "Canvas/TopBar/PhaseRow";
    const std::string kGameOverRow = "Canvas/GameOver/PhaseRow";
};

TEST_F(MatchControllerTest, StartUpColoursOneIndicatorPerPhaseReached) {
    for (int phase : {1, 4}) {
        auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
        store->SaveInt("LevelPhaseNo_Key", phase);
        StartApp(std::move(store));
        EXPECT_EQ(ColouredIndicators(kHudRow), phase);
        // Together with the count above, this pins the row down: phase 4 colours indicators 0 to 3
        // and no others.
        for (int i = 0; i < phase; ++i) EXPECT_EQ(IndicatorColor(kHudRow, i), kReached);
        EXPECT_EQ(Label("levelText"), "LEVEL 1");
        EXPECT_EQ(Label("cointext"), "<sprite=\"btn_icon_gold\", index=0>  0");
    }
}

TEST_F(MatchControllerTest, StartUpBuildsBothFightersArmedWithOneSharedPowerScale) {
    StartApp();
    auto& player = gm().PlayerFighter();
    auto& agent = gm().Agent();
    // These three stop the test on a null, as the lines below go through the weapon pointer.
    ASSERT_NE(player.Model(), nullptr);
    ASSERT_NE(agent.Model(), nullptr);
    ASSERT_NE(player.Weapon(), nullptr);
    EXPECT_EQ(player.Weapon()->Power(), 16);
    EXPECT_EQ(player.Health(), 100);
    EXPECT_EQ(agent.Health(), 100);
    // The two bars share one maximum, so equal lengths mean equal power on both sides.
    EXPECT_EQ(player.PowerSlider()->maxValue(), agent.PowerSlider()->maxValue());
    // The weapon sits in the right hand of the player's model.
    EXPECT_EQ(player.Weapon()->transform().parent()->gameObject().name(), "RightHand");
}

TEST_F(MatchControllerTest, WritingStartGameTrueTwiceStartsTheMatchOnce) {
    StartApp();
    int calls = 0;
    gm().OnGameStart.Subscribe(gm().PlayerFighter(), [&] { ++calls; });
    // With an argument StartGame writes the state, without one it reads it. Writing false must not
    // notify, and the second true changes nothing, so the count goes 0, 1, 1.
    gm().StartGame(false);
    EXPECT_FALSE(gm().StartGame());
    gm().StartGame(true);
    gm().StartGame(true);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(gm().StartGame());
}

TEST_F(MatchControllerTest, ALossPaysTheFixedAmountAndShowsTheCurrentWinReward) {
    StartApp();
    gm().StartGame(true);
    gm().OnGameOver(false);
    EXPECT_TRUE(gm().GameOver());
    EXPECT_EQ(rm().Coins(), 20);
    // The label shows what a win would have paid, 100, while the coins paid for the loss are 20.
    EXPECT_EQ(Label("coinsRewardText"), "REWARD: <sprite=\"btn_icon_gold\", index=0>  100");
    EXPECT_EQ(Label("cointext"), "<sprite=\"btn_icon_gold\", index=0>  20");
    EXPECT_EQ(rm().Levels()[0].PhaseNo(), 1);
    EXPECT_EQ(rm().UpgradableData().Health_Agent(), 100);
    EXPECT_TRUE(Active("Canvas/GameOver/Lose"));
    EXPECT_TRUE(Active("Cameras/AgentWin"));
    EXPECT_FALSE(Active("Cameras/Main"));
}

TEST_F(MatchControllerTest, TheLoseScreenShowsTheLevelJustPlayedAndItsPhaseRowAsItStands) {
    auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
    // The level is saved counting from zero and shown counting from one, so 2 reads as "3". The
    // phase key names no level: the 4 saved here turns up on the selected one.
    store->SaveInt("SelectedLevel_Key", 2);
    store->SaveInt("LevelPhaseNo_Key", 4);
    StartApp(std::move(store));
    gm().StartGame(true);
    gm().OnGameOver(false);
    EXPECT_EQ(Label("gameOverCurLevel_Text"), "3");
    EXPECT_EQ(ColouredIndicators(kGameOverRow), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(IndicatorColor(kGameOverRow, i), kReached);
    EXPECT_EQ(rm().Levels()[2].PhaseNo(), 4);  // a loss advances nothing
}

TEST_F(MatchControllerTest, AWinAtPhaseThreePaysAdvancesAndColoursFourIndicators) {
    auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
    store->SaveInt("LevelPhaseNo_Key", 3);
    StartApp(std::move(store));
    gm().StartGame(true);
    gm().OnGameOver(true);
    EXPECT_EQ(rm().Coins(), 100);
    // The label keeps the 100 just paid, although the win has already raised the next reward to
    // 300. It has to be filled with the old amount.
    EXPECT_EQ(Label("coinsRewardText"), "REWARD: <sprite=\"btn_icon_gold\", index=0>  100");
    EXPECT_EQ(rm().UpgradableData().Coins_Reward(), 300);
    EXPECT_EQ(Label("winText"), "YOU WIN!");
    EXPECT_EQ(rm().Levels()[0].PhaseNo(), 4);
    EXPECT_EQ(ColouredIndicators(kGameOverRow), 4);
    EXPECT_EQ(rm().UpgradableData().Health_Agent(), 155);
    EXPECT_EQ(rm().UpgradableData().Power_Agent(), 23);
    EXPECT_EQ(Label("gameOverCurLevel_Text"), "1");
    EXPECT_TRUE(Active("Canvas/GameOver/Win"));
    EXPECT_TRUE(Active("Cameras/PlayerWin"));
    EXPECT_FALSE(Active("Canvas/GameOver/Win/RewardItem/Claim"));
}

TEST_F(MatchControllerTest, TheNinthWinClearsTheLevelAndTheLastLevelWrapsToTheFirst) {
    struct Case {
        int level;
        int expectedNext;
    };
    // Index 7 is the last level, so clearing it leads back to 0, while clearing level 0 leads to
    // 1.
    for (const Case c : {Case{0, 1}, Case{7, 0}}) {
        auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
        store->SaveInt("LevelPhaseNo_Key", 9);
        store->SaveInt("SelectedLevel_Key", c.level);
        StartApp(std::move(store));
        gm().StartGame(true);
        gm().OnGameOver(true);
        EXPECT_EQ(Label("winText"), "LEVEL CLEARED!");
        // The saved phase is already back at 1, yet the row below shows all ten: the panel
        // describes the level just cleared, not the stored state after it.
        EXPECT_EQ(rm().Levels()[0].PhaseNo(), 1);
        EXPECT_EQ(rm().SelectedLevel(), c.expectedNext);
        EXPECT_EQ(ColouredIndicators(kGameOverRow), 10);
        EXPECT_TRUE(Active("Canvas/GameOver/Win/RewardItem/Claim"));
        EXPECT_EQ(Label("gameOverCurLevel_Text"), std::to_string(c.level + 1));  // the cleared level
        if (c.expectedNext == 0) {
            // Wrapping round starts the game over, so no level may keep its completed mark.
            for (auto& l : rm().Levels()) EXPECT_FALSE(l.LevelComplete());
        }
    }
}

TEST_F(MatchControllerTest, OnlyTheFirstGameOverCallEndsTheMatch) {
    StartApp();
    gm().StartGame(true);
    gm().OnGameOver(false);
    // The second call has the opposite outcome on purpose: if it got through, the coins would be
    // 120 and the phase 2.
    gm().OnGameOver(true);
    EXPECT_EQ(rm().Coins(), 20);  // no win payout on top of the loss
    EXPECT_EQ(rm().Levels()[0].PhaseNo(), 1);
}

TEST_F(MatchControllerTest, TheFirstReviveContinuesAndTheSecondReloadsTheScene) {
    StartApp();
    gm().StartGame(true);
    gm().OnGameOver(false);
    // A handle identifies the object itself. An address would not do, since the controller of the
    // reloaded scene could be given the same one.
    const platform::ObjectHandle first = gm().Handle();
    gm().OnPlayerRevive("Match");
    EXPECT_FALSE(gm().GameOver());
    EXPECT_TRUE(gm().HasRevived());
    EXPECT_TRUE(Active("Cameras/Main"));
    EXPECT_FALSE(Active("Canvas/GameOver"));
    // After the revive, a new loss offers the continue button instead of the revive.
    gm().OnGameOver(false);
    EXPECT_TRUE(Active("Canvas/GameOver/Lose/Continue"));
    EXPECT_FALSE(Active("Canvas/GameOver/Lose/Revive"));
    gm().OnPlayerRevive("Match");
    EXPECT_TRUE(gm().GameOver());  // no second revive: the scene reloads at the end of the frame
    StepIntoNewScene();
    EXPECT_FALSE(gm().Handle() == first);
    // The revive is spent per scene: the new controller starts with it unused and with no match
    // running, while the coins, 20 for each loss, live on in the records.
    EXPECT_FALSE(gm().HasRevived());
    EXPECT_FALSE(gm().StartGame());
    EXPECT_EQ(rm().Coins(), 40);  // both losses paid, and the records carried over
}

TEST_F(MatchControllerTest, LoadingAnUnknownSceneLogsAndKeepsTheMatch) {
    StartApp();
    platform::LogCapture log;
    const Torvane::GameManager* before = &gm();
    gm().LoadLevel("Arena");
    // A scene change happens at the end of a frame, so a few frames must pass before an unchanged
    // controller means that nothing was loaded.
    Steps(3);
    EXPECT_EQ(&gm(), before);
    EXPECT_TRUE(log.Contains("no scene named 'Arena'"));
}

}  // namespace
