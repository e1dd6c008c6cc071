// Stored properties of the progress records: the read and write rules, the key texts and the phase wrap.
#include <gtest/gtest.h>

#include <set>

#include "GameFixture.h"
#include "game/progression/ResourcesManager.h"

namespace {

using Torvane::LevelData;

// Works on the records alone: an app with its assets and a save, but no scene started, so nothing
// besides the test reads or writes a key.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<platform::App>(testing_support::GameOptions());
        resources = app->assets().Load<Torvane::ResourcesManager>("resources.json");
    }
    platform::SaveStore& store() { return app->store(); }
    // Declared before the records, so at teardown the records are released first and the app after
    // them.
    std::unique_ptr<platform::App> app;
    std::shared_ptr<Torvane::ResourcesManager> resources;
};

TEST_F(RecordsTest, AReadOnAnEmptyStoreSeedsTheAuthoredValueAndLaterReadsAskTheStore) {
    // Assigning the field stands in for the authored content; unlike the setter, it does not touch
    // the store.
    resources->coins = 35;
    EXPECT_FALSE(store().HasKey("Coins_Key"));
    // This read is also the write: finding no key, it stores 35.
    EXPECT_EQ(resources->Coins(), 35);
    EXPECT_EQ(store().LoadInt("Coins_Key"), 35);
    store().SaveInt("Coins_Key", 900);  // an edited save
    EXPECT_EQ(resources->Coins(), 900);
    EXPECT_EQ(resources->coins, 900);  // the field mirrors the last read
}

TEST_F(RecordsTest, AFilledStoreWinsOverTheAuthoredValue) {
    // Stored before any read, so no read can have seeded these keys with the authored values
    // first.
    store().SaveInt("SelectedLevel_Key", 3);
    store().SaveBool("Skin_2_IsClaimed_Key", true);
    store().SaveEnum("Skin_2_UnlockType_Key", Torvane::UnlockType::Ad);
    EXPECT_EQ(resources->SelectedLevel(), 3);
    auto& skin = resources->Skins()[2];
    EXPECT_TRUE(skin.IsClaimed());
    EXPECT_EQ(skin.UnlockType(), Torvane::UnlockType::Ad);
    skin.IsUnlocked(true);  // writes go to the item's own key
    EXPECT_EQ(store().LoadBool("Skin_2_IsUnlocked_Key"), true);
}

TEST_F(RecordsTest, TheCoinsRewardKeyKeepsItsSemicolon) {
    store().SaveInt("CoinsReward_Key", 5000);  // the text without the semicolon is another key
    auto& ug = resources->UpgradableData();
    // Still the authored 100 and not 5000, so the read asked for the key with the semicolon.
    EXPECT_EQ(ug.Coins_Reward(), 100);
    ug.Coins_Reward(300);
    EXPECT_EQ(store().LoadInt("CoinsReward_Key;"), 300);
    EXPECT_EQ(store().LoadInt("CoinsReward_Key"), 5000);
}

TEST_F(RecordsTest, PhaseWritesWrapAtTenAndMarkTheLevelCleared) {
    struct Case {
        int written, stored;
        bool complete;
    };
    // Anything from 10 up becomes 1 and not a remainder: 12 is stored as 1, not 2. Values below 10
    // are stored as given, even 0 and -3, and writing a plain 1 does not count as clearing the
    // level.
    for (const Case c : {Case{9, 9, false}, Case{10, 1, true}, Case{12, 1, true}, Case{0, 0, false},
                         Case{-3, -3, false}, Case{1, 1, false}}) {
        LevelData& level = resources->Levels()[0];
        // Reset for each case, since a wrap in the one before leaves the flag true.
        level.LevelComplete(false);
        level.PhaseNo(c.written);
        // Checked in the store and not through the getter, which corrects values outside the range
        // when it reads them.
        EXPECT_EQ(store().LoadInt("LevelPhaseNo_Key"), c.stored) << c.written;
        EXPECT_EQ(level.LevelComplete(), c.complete) << c.written;
    }
}

TEST_F(RecordsTest, NineWinsFromPhaseOneWrapOnTheNinthAndEveryLevelSharesTheCounter) {
    LevelData& level = resources->Levels()[0];
    level.PhaseNo(1);
    std::vector<int> seen;
    // The eighth win stores 9; the ninth writes 10, which wraps to 1 and sets the flag.
    for (int i = 0; i < 9; ++i) {
        level.PhaseNo(level.PhaseNo() + 1);
        seen.push_back(level.PhaseNo());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 1}));
    EXPECT_TRUE(level.LevelComplete());
    level.PhaseNo(4);
    // The key names no level, so a write through level 0 is what level 3 reads.
    EXPECT_EQ(resources->Levels()[3].PhaseNo(), 4);
}

TEST_F(RecordsTest, AnAuthoredTenReadFromAnEmptyStoreIsNotWrapped) {
    LevelData& level = resources->Levels()[0];
    // Sets the field directly and so passes by the setter, where the wrap and the cleared flag are
    // handled.
    level.phaseNo = 10;
    EXPECT_EQ(level.PhaseNo(), 10);
    EXPECT_FALSE(level.LevelComplete());
}

TEST_F(RecordsTest, GetAgentDrawsFromTheLevelsRangesLowerIncludedUpperExcluded) {
    LevelData level;
    level.id = "Level X";
    level.agentsIndexRange = {2, 3};
    level.weaponIndexRange = {0, 4};
    std::set<int> weapons;
    // Many draws, so that each of the four weapon indices is practically certain to turn up at
    // least once.
    for (int i = 0; i < 400; ++i) {
        int32_t weapon = -1;
        // The range {2, 3} leaves only index 2. Comparing addresses shows that the result is the
        // list's own record and not a copy.
        EXPECT_EQ(&level.GetAgent(resources->Agents(), weapon), &resources->Agents()[2]);
        weapons.insert(weapon);
    }
    EXPECT_EQ(weapons, (std::set<int>{0, 1, 2, 3}));
    level.agentsIndexRange = {6, 7};  // outside the six opponents: a set-up error, not a crash
    int32_t weapon = 0;
    EXPECT_THROW(level.GetAgent(resources->Agents(), weapon), std::out_of_range);
}

TEST_F(RecordsTest, TwoSkinsWithOneIdShareTheirStoredState) {
    auto& a = resources->Skins()[1];
    auto& b = resources->Skins()[2];
    // The keys are built from the ID, so from here on both records read and write the same ones.
    b.ID(a.ID());
    a.IsClaimed(true);
    EXPECT_TRUE(b.IsClaimed());
}

// What an edited or older save holds under another type reads as the property's own value, with one line, and
// stays in the player's file until the game next writes the key.
TEST_F(RecordsTest, AKeyStoredWithAnotherTypeReadsAsTheAuthoredValueAndIsKept) {
    platform::LogCapture log;
    Torvane::SkinData& skin = resources->Skins()[1];
    // Taken from the field, because calling the getter on an empty store would already write the
    // key.
    const int32_t authored = skin.unlockLevel;
    store().SaveBool("Skin_1_UnlockLevel_Key", true);
    EXPECT_EQ(skin.UnlockLevel(), authored);
    // Read twice on purpose: the error is logged once, not on each read.
    EXPECT_EQ(skin.UnlockLevel(), authored);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("Skin_1_UnlockLevel_Key"));
    EXPECT_EQ(store().LoadBool("Skin_1_UnlockLevel_Key"), true);
}

TEST_F(RecordsTest, ChangesToLevelCompleteDoNotSurviveARestart) {
    resources->Levels()[1].LevelComplete(true);
    // The save is taken out before the app is destroyed and handed to the next one, so only what
    // was really stored can carry over.
    auto store = app->ReleaseStore();
    app.reset();
    app = std::make_unique<platform::App>(testing_support::GameOptions(), std::move(store));
    // The records must be loaded again as well, since the old object still holds the changed flag
    // in memory.
    resources = app->assets().Load<Torvane::ResourcesManager>("resources.json");
    EXPECT_FALSE(resources->Levels()[1].LevelComplete());
}

}  // namespace
