// The analytics facade: one per app run, the services' start, and every game moment's event.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/analytics/SDK_Implementation.h"
#include "game/combat/Player.h"
#include "platform/services/Services.h"

namespace {

// Records the service calls reported by the app's journal as "kind: text" lines and compares them
// with the exact lines expected. SetUp only prepares the hook; the listener is attached when
// StartApp creates a world, before it boots, so start-up calls are recorded as well. Events()
// narrows the record to analytics events in their order. Tests clear the record after start-up
// when they want only what follows.
class AnalyticsTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        onWorld = [this](platform::World& world) {
            world.GetSystem<platform::ServicesJournal>().AddListener(
                [this](const platform::ServiceCall& c) { calls.push_back(c.kind + ": " + c.text); });
        };
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind("analytics: ", 0) == 0) out.push_back(c.substr(11));
        return out;
    }
    std::vector<std::string> calls;
};

TEST_F(AnalyticsTest, AFreshStartInitialisesOnceStartsAttributionAndKeepsOneFacade) {
    platform::LogCapture log;
    StartApp();
    EXPECT_EQ(std::count(calls.begin(), calls.end(),
                         "attribution: start token=tv4k9m2x7q1p environment=production logLevel=info "
                         "sendInBackground=true"),
              1);
    EXPECT_EQ(calls.front(), "analytics-sdk: init");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "analytics-sdk: activate"), calls.end());
    EXPECT_NE(app->world().Find("Adjust"), nullptr);
    // The match scene's duplicate facade removed itself after its own Awake line.
    std::vector<std::string> lines;
    for (const auto& l : log.Lines())
        if (l == "Awake" || l == "Start") lines.push_back(l);
    // The surviving facade logs Awake and Start; the duplicate adds only an Awake, so it is gone
    // before its Start could run.
    EXPECT_EQ(lines, (std::vector<std::string>{"Awake", "Start", "Awake"}));
    int facades = 0;
    for (auto* root : app->world().Roots()) facades += root->GetComponent<Torvane::SDK_Implementation>() != nullptr;
    EXPECT_EQ(facades, 1);
    EXPECT_TRUE(Torvane::SDK_Implementation::instance);

    // From here the record holds only what pausing and resuming cause: nothing on pause, one
    // activation on resume.
    calls.clear();
    app->world().SetApplicationPaused(true);
    EXPECT_TRUE(calls.empty());
    app->world().SetApplicationPaused(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"analytics-sdk: activate"}));
}

TEST_F(AnalyticsTest, GameMomentsLogTheirEventsWithParametersInOrder) {
    auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
    // The stored level counts from 0 and the events count from 1, so 2 is reported as level 3. The
    // phase is reported unchanged as the round.
    store->SaveInt("SelectedLevel_Key", 2);
    store->SaveInt("LevelPhaseNo_Key", 4);
    store->SaveInt("Coins_Key", 100);
    StartApp(std::move(store));
    Steps(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{R"(Level Started {"level":3,"Round":4})",
                                                  R"(Round Started {"round":4})", "Tutorial Complete"}));
    // Drops the start-up events. StartGame adds none of its own, so the next list begins with the
    // lost match.
    calls.clear();
    gm().StartGame(true);
    gm().OnGameOver(false);
    gm().OnPlayerRevive("Match");
    gm().UpgradeHealth();  // 120 coins cover the health price of 100
    gm().UprgradePower();  // 20 coins do not: no event
    gm().OnGameOver(true);
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            R"(Level Failed {"level":3,"Round":4})", R"(ACTION Performed {"action":"Player Revived"})",
                            R"(Upgrade Purchased {"upgrade":"Health Upgrade"})", R"(Round Complete {"round":4})"}));
}

TEST_F(AnalyticsTest, ClearingALevelUnlocksItsSkinThenItsWeaponThenReportsTheLevel) {
    auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
    store->SaveInt("SelectedLevel_Key", 2);  // level 3 rewards one skin and one weapon
    // A win in phase 9 clears the level, where a win in phase 4 above only completed a round.
    store->SaveInt("LevelPhaseNo_Key", 9);
    StartApp(std::move(store));
    calls.clear();
    gm().StartGame(true);
    gm().OnGameOver(true);
    // The whole list is compared, so an extra, missing or reordered event fails the test.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            R"(Round Complete {"round":9})", R"(Content Unlocked {"content":"Skin_2"})",
                            R"(Content Unlocked {"content":"Weapon_2"})", R"(Level Complete {"level":3})"}));
    // The unlock must reach the save as well as the event log.
    EXPECT_EQ(app->store().LoadBool("Skin_2_IsUnlocked_Key"), true);
}

// The same win in phase 9 as in the test before, but on a level without a reward: the round's
// event remains, and the level's completion is absent along with the unlocks.
TEST_F(AnalyticsTest, ClearingALevelWithoutARewardLogsNeitherUnlockNorCompletion) {
    auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
    store->SaveInt("SelectedLevel_Key", 3);  // level 4 rewards nothing
    store->SaveInt("LevelPhaseNo_Key", 9);
    StartApp(std::move(store));
    calls.clear();
    gm().StartGame(true);
    gm().OnGameOver(true);
    EXPECT_EQ(Events(), (std::vector<std::string>{R"(Round Complete {"round":9})"}));
    // With nothing to award, the win screen's reward item has to stay switched off.
    EXPECT_FALSE(app->world().Find("Canvas/GameOver/Win/RewardItem")->activeSelf());
}

}  // namespace
