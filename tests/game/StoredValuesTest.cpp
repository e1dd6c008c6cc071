// Stored values that a damaged or edited save holds outside their range: the game starts cleanly, plays on, and
// keeps the player's save until the game writes the key again; the arithmetic on coins, prices, health and power
// stops at the int32 limits.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/combat/Weapon.h"
#include "game/shop/ShopItem.h"
#include "platform/physics/Collision.h"

namespace {

// Boots the game on in-memory saves seeded with extreme values, then checks what the game reads
// from them, what remains in the store and what a match or an upgrade writes back. The values have
// to be saved before StartApp, because that call also boots the game. Two tests walk tables of
// cases, each case with a fresh store and app so that no result carries over to the next. The
// others follow one damaged value through a win, a hit or the shop.
class StoredValuesTest : public testing_support::GameFixture {
protected:
    void StartWith(const char* key, int32_t value) {
        auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
        store->SaveInt(key, value);
        StartApp(std::move(store));
    }
};

// Each row separates what the game reads from what the store keeps. A stored level of 8 reads as 0
// and stays 8, while a stored weapon of 9 reads as 0 and is also stored as 0, since start-up
// writes the selection.
TEST_F(StoredValuesTest, AValueOutsideItsRangeReadsAsTheSafeOneWithOneLogLineAndStaysStoredUntilWritten) {
    struct Case {
        const char* key;
        int32_t stored;
        int32_t readAs;
        int32_t storedAfterStartUp;  // the shop's own selection at start-up writes the selections
    };
    const Case cases[] = {
        {"SelectedLevel_Key", 8, 0, 8},
        {"SelectedLevel_Key", -1, 0, -1},
        {"SelectedLevel_Key", INT32_MAX, 0, INT32_MAX},
        {"SelectedLevel_Key", INT32_MIN, 0, INT32_MIN},
        {"SelectedWeapon_Key", 9, 0, 0},
        {"SelectedWeapon_Key", 3, 0, 0},  // in the list but not claimed
        {"SelectedSkin_Key", 3, 0, 0},
        {"SelectedSkin_Key", INT32_MIN, 0, 0},
        {"LevelPhaseNo_Key", 12, 1, 12},
        {"LevelPhaseNo_Key", 999, 1, 999},
        {"LevelPhaseNo_Key", 0, 1, 0},
        {"Coins_Key", -5, 0, -5},
        {"HealthPrice_Key", INT32_MIN, 0, INT32_MIN},
        {"PowerPrice_Key", -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        // Opened before the app starts so that it catches the lines logged while booting.
        platform::LogCapture log;
        StartWith(c.key, c.stored);
        Steps(3);
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        int lines = 0;
        // Each match adds 1, so the sum counts the lines holding text such as "Coins_Key = -5".
        // Exactly one is wanted: the value must be reported, but not again on later reads or
        // steps.
        for (const auto& line : log.Lines())
            lines += line.find(std::string(c.key) + " = " + std::to_string(c.stored)) != std::string::npos;
        EXPECT_EQ(lines, 1);
        auto& ug = rm().UpgradableData();
        // Maps each key to the getter that reads it, so one check serves every row. The getters
        // refer to this round's app and must be called before the next case replaces it.
        const std::map<std::string, std::function<int32_t()>> read = {
            {"SelectedLevel_Key", [&] { return rm().SelectedLevel(); }},
            {"SelectedWeapon_Key", [&] { return rm().SelectedWeapon(); }},
            {"SelectedSkin_Key", [&] { return rm().SelectedSkin(); }},
            {"LevelPhaseNo_Key", [&] { return rm().Levels()[0].PhaseNo(); }},
            {"Coins_Key", [&] { return rm().Coins(); }},
            {"HealthPrice_Key", [&] { return ug.Health_Price(); }},
            {"PowerPrice_Key", [&] { return ug.Power_Price(); }},
        };
        EXPECT_EQ(read.at(c.key)(), c.readAs);
        // Checked after the getter ran, so a getter that wrote its corrected value back would be
        // caught too.
        EXPECT_EQ(store().LoadInt(c.key), c.storedAfterStartUp);
        // Both fighters are built and armed, so the match can be played.
        ASSERT_NE(gm().PlayerFighter().Model(), nullptr);
        // A failed ASSERT leaves the whole test, so the match below never starts with a fighter
        // lacking a model or the player lacking a weapon.
        ASSERT_NE(gm().PlayerFighter().Weapon(), nullptr);
        ASSERT_NE(gm().Agent().Model(), nullptr);
        gm().StartGame(true);
        gm().OnGameOver(true);  // a win writes coins, the phase and the reward
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    }
}

TEST_F(StoredValuesTest, APhaseOutsideItsRangeIsCorrectedByTheNextWin) {
    // The table test shows that 999 is read as 1 and left in the store; this one shows the value
    // that replaces it.
    StartWith("LevelPhaseNo_Key", 999);
    gm().StartGame(true);
    gm().OnGameOver(true);
    EXPECT_EQ(store().LoadInt("LevelPhaseNo_Key"), 2);  // played as phase 1, won into phase 2
}

TEST_F(StoredValuesTest, CoinsPricesHealthAndPowerStopAtTheLimits) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> stored;
        std::function<void(Torvane::GameManager&)> act;
        const char* key;
        int32_t expected;
    };
    // Each case begins so close to INT32_MAX that one action would pass it; a loss, for example,
    // must pay at least 7 coins to reach the limit from INT32_MAX - 7. Unchecked signed addition
    // would be undefined there. The upgrade cases also store enough coins to pay, as otherwise
    // nothing would be raised. The semicolon in "CoinsReward_Key;" is part of the key.
    const Case cases[] = {
        {"a lost match on almost all the coins", {{"Coins_Key", INT32_MAX - 7}},
         [](Torvane::GameManager& gm) { gm.StartGame(true), gm.OnGameOver(false); }, "Coins_Key", INT32_MAX},
        {"a won match paying the largest reward", {{"Coins_Key", 10}, {"CoinsReward_Key;", INT32_MAX}},
         [](Torvane::GameManager& gm) { gm.StartGame(true), gm.OnGameOver(true); }, "Coins_Key", INT32_MAX},
        {"the reward raised past the limit", {{"CoinsReward_Key;", INT32_MAX - 1}},
         [](Torvane::GameManager& gm) { gm.StartGame(true), gm.OnGameOver(true); }, "CoinsReward_Key;", INT32_MAX},
        {"the opponent's health raised past the limit", {{"AgentHealth_Key", INT32_MAX}},
         [](Torvane::GameManager& gm) { gm.StartGame(true), gm.OnGameOver(true); }, "AgentHealth_Key", INT32_MAX},
        {"the opponent's power raised past the limit", {{"AgentPower_Key", INT32_MAX - 2}},
         [](Torvane::GameManager& gm) { gm.StartGame(true), gm.OnGameOver(true); }, "AgentPower_Key", INT32_MAX},
        {"a health upgrade at the limit", {{"Coins_Key", 1000}, {"PlayerHealth_Key", INT32_MAX - 1}},
         [](Torvane::GameManager& gm) { gm.UpgradeHealth(); }, "PlayerHealth_Key", INT32_MAX},
        {"a power upgrade at the limit", {{"Coins_Key", 1000}, {"PlayerPower_Key", INT32_MAX}},
         [](Torvane::GameManager& gm) { gm.UprgradePower(); }, "PlayerPower_Key", INT32_MAX},
        {"a price raised past the limit", {{"Coins_Key", INT32_MAX}, {"PowerPrice_Key", INT32_MAX - 50}},
         [](Torvane::GameManager& gm) { gm.UprgradePower(); }, "PowerPrice_Key", INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
        for (const auto& [key, value] : c.stored) store->SaveInt(key, value);
        StartApp(std::move(store));
        c.act(gm());
        // The local store variable hides the fixture's method of that name and is empty after the
        // move, hence this->.
        EXPECT_EQ(this->store().LoadInt(c.key), c.expected);
    }
}

// Taking INT32_MAX from INT32_MIN + 3 gives -4294967292, which wrapped to 32 bits would be 4: the
// fighter would survive on positive health. Stopping at the limit keeps the result negative, so
// the hit kills.
TEST_F(StoredValuesTest, AHitOnTheLowestHealthStopsAtTheLimitAndKills) {
    StartWith("AgentHealth_Key", INT32_MIN + 3);
    Steps(1);
    gm().StartGame(true);
    Torvane::Agent& agent = gm().Agent();
    platform::Transform* chest = agent.Model()->transform().Find("Hips/Spine/Chest");
    // The contact is built by hand and passed straight to the agent, so the result doesn't depend
    // on a blade reaching the chest in the simulation.
    platform::Collision contact;
    contact.transform = chest;
    contact.gameObject = &chest->gameObject();
    contact.contacts.push_back({chest->position(), {0, 0, 1}});
    agent.OnCollision(INT32_MAX, contact);
    EXPECT_EQ(agent.Health(), 0);  // a fighter at or below zero dies with health 0
}

TEST_F(StoredValuesTest, AnUnlockTypeOutsideLevelAndAdIsKeptAndShownAsAnError) {
    auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
    store->SaveEnum("Skin_1_UnlockType_Key", "UnlockType", 7);
    StartApp(std::move(store));
    // Index 1 is the entry whose unlock type was stored under Skin_1.
    platform::GameObject& entry = gm().SkinShopItems()[1]->gameObject();
    EXPECT_EQ(entry.transform().Find("State")->gameObject().GetComponent<platform::Text>()->text(), "ERROR!");
    // Building the shop entry and showing the error must not overwrite the unknown value.
    EXPECT_EQ(app->store().LoadEnum("Skin_1_UnlockType_Key", "UnlockType"), 7);
}

}  // namespace
