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

class StoredValuesTest : public testing_support::GameFixture {
protected:
    void StartWith(const char* key, int32_t value) {
        auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
        store->SaveInt(key, value);
        StartApp(std::move(store));
    }
};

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
        // The growing numbers read as their authored values (100, 16, 100, 16, 100 in the built-in content).
        {"CoinsReward_Key;", INT32_MIN, 100, INT32_MIN},
        {"PlayerHealth_Key", 0, 100, 0},
        {"PlayerHealth_Key", -100, 100, -100},
        {"PlayerPower_Key", INT32_MIN, 16, INT32_MIN},
        {"AgentHealth_Key", -1, 100, -1},
        {"AgentPower_Key", 0, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        platform::LogCapture log;
        StartWith(c.key, c.stored);
        Steps(3);
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        auto& ug = rm().UpgradableData();
        const std::map<std::string, std::function<int32_t()>> read = {
            {"SelectedLevel_Key", [&] { return rm().SelectedLevel(); }},
            {"SelectedWeapon_Key", [&] { return rm().SelectedWeapon(); }},
            {"SelectedSkin_Key", [&] { return rm().SelectedSkin(); }},
            {"LevelPhaseNo_Key", [&] { return rm().Levels()[0].PhaseNo(); }},
            {"Coins_Key", [&] { return rm().Coins(); }},
            {"HealthPrice_Key", [&] { return ug.Health_Price(); }},
            {"PowerPrice_Key", [&] { return ug.Power_Price(); }},
            {"CoinsReward_Key;", [&] { return ug.Coins_Reward(); }},
            {"PlayerHealth_Key", [&] { return ug.Health_Player(); }},
            {"PlayerPower_Key", [&] { return ug.Power_Player(); }},
            {"AgentHealth_Key", [&] { return ug.Health_Agent(); }},
            {"AgentPower_Key", [&] { return ug.Power_Agent(); }},
        };
        EXPECT_EQ(read.at(c.key)(), c.readAs);
        EXPECT_EQ(store().LoadInt(c.key), c.storedAfterStartUp);
        // Nothing on screen shows a negative amount.
        for (const char* label : {"cointext", "healthPriceText", "powerPriceText"})
            EXPECT_EQ(gm().LabelByName(label)->text().find('-'), std::string::npos) << label;
        for (Torvane::Character* f : {static_cast<Torvane::Character*>(&gm().PlayerFighter()),
                                      static_cast<Torvane::Character*>(&gm().Agent())}) {
            EXPECT_GT(f->Health(), 0);
            EXPECT_GT(f->Weapon()->Power(), 0);
        }
        // Both fighters are built and armed, so the match can be played.
        ASSERT_NE(gm().PlayerFighter().Model(), nullptr);
        ASSERT_NE(gm().PlayerFighter().Weapon(), nullptr);
        ASSERT_NE(gm().Agent().Model(), nullptr);
        gm().StartGame(true);
        gm().OnGameOver(true);  // a win writes coins, the phase and the reward
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        EXPECT_EQ(gm().LabelByName("coinsRewardText")->text().find('-'), std::string::npos);
        int lines = 0;
        for (const auto& line : log.Lines())
            lines += line.find(std::string(c.key) + " = " + std::to_string(c.stored)) != std::string::npos;
        EXPECT_EQ(lines, 1);
    }
}

// The selected skin must be claimed for the shop to build the player from it. Where the save claims neither
// the selection nor its authored fallback, the first record it claims is played; where it claims none, the
// authored one: the match always has both fighters, and the one line says which.
TEST_F(StoredValuesTest, ASelectionThatTheSaveDoesNotClaimFallsBackToOneItDoes) {
    struct Case {
        std::vector<std::pair<const char*, bool>> claims;
        int32_t selected;
        int32_t expected;
    };
    const Case cases[] = {
        {{{"Skin_0_IsClaimed_Key", false}}, 0, 0},
        {{{"Skin_0_IsClaimed_Key", false}, {"Skin_3_IsClaimed_Key", true}}, 0, 3},
        {{{"Skin_0_IsClaimed_Key", false}, {"Skin_2_IsClaimed_Key", true}}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("expected skin " + std::to_string(c.expected));
        auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
        for (const auto& [key, claimed] : c.claims) store->SaveBool(key, claimed);
        store->SaveInt("SelectedSkin_Key", c.selected);
        platform::LogCapture log;
        StartApp(std::move(store));
        Steps(3);
        EXPECT_EQ(rm().SelectedSkin(), c.expected);
        ASSERT_NE(gm().PlayerFighter().Model(), nullptr);
        ASSERT_NE(gm().PlayerFighter().Weapon(), nullptr);
        EXPECT_NE(gm().PlayerFighter().Anim(), nullptr);
        int lines = 0;
        for (const auto& line : log.Lines()) lines += line.find("SelectedSkin_Key") != std::string::npos;
        EXPECT_EQ(lines, 1);
        gm().StartGame(true);
        Steps(120);
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    }
}

TEST_F(StoredValuesTest, APhaseOutsideItsRangeIsCorrectedByTheNextWin) {
    StartWith("LevelPhaseNo_Key", 999);
    gm().StartGame(true);
    gm().OnGameOver(true);
    EXPECT_EQ(store().LoadInt("LevelPhaseNo_Key"), 2);  // played as phase 1, won into phase 2
}

TEST_F(StoredValuesTest, CoinsPricesHealthAndPowerStopAtTheLimits) {
    enum class Act { Win, Lose, BuyHealth, BuyPower };
    struct Case {
        const char* key;  // stored near its limit
        int32_t value;
        int32_t coins;  // stored too, so that upgrades are affordable
        Act act;
        const char* checked;  // the key whose stored result saturates
    };
    const Case cases[] = {
        {"Coins_Key", INT32_MAX - 7, INT32_MAX - 7, Act::Lose, "Coins_Key"},
        {"CoinsReward_Key;", INT32_MAX, 10, Act::Win, "Coins_Key"},
        {"CoinsReward_Key;", INT32_MAX - 1, 0, Act::Win, "CoinsReward_Key;"},
        {"AgentHealth_Key", INT32_MAX, 0, Act::Win, "AgentHealth_Key"},
        {"AgentPower_Key", INT32_MAX - 2, 0, Act::Win, "AgentPower_Key"},
        {"PlayerHealth_Key", INT32_MAX - 1, 1000, Act::BuyHealth, "PlayerHealth_Key"},
        {"PlayerPower_Key", INT32_MAX, 1000, Act::BuyPower, "PlayerPower_Key"},
        {"PowerPrice_Key", INT32_MAX - 50, INT32_MAX, Act::BuyPower, "PowerPrice_Key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
        store->SaveInt("Coins_Key", c.coins);
        store->SaveInt(c.key, c.value);
        StartApp(std::move(store));
        switch (c.act) {
            case Act::Win:
            case Act::Lose:
                gm().StartGame(true);
                gm().OnGameOver(c.act == Act::Win);
                break;
            case Act::BuyHealth:
                gm().UpgradeHealth();
                break;
            case Act::BuyPower:
                gm().UprgradePower();
                break;
        }
        EXPECT_EQ(this->store().LoadInt(c.checked), INT32_MAX);
    }
}

TEST_F(StoredValuesTest, AHitOfTheLargestPowerOnTheLowestHealthKills) {
    StartWith("AgentHealth_Key", 1);
    Steps(1);
    gm().StartGame(true);
    Torvane::Agent& agent = gm().Agent();
    platform::Transform* chest = agent.Model()->transform().Find("Hips/Spine/Chest");
    platform::Collision contact;
    contact.transform = chest;
    contact.gameObject = &chest->gameObject();
    contact.contacts.push_back({chest->position(), {0, 0, 1}});
    agent.OnCollision(INT32_MAX, contact);
    EXPECT_EQ(agent.Health(), 0);  // a fighter at or below zero dies with health 0
}

// A revive gives the player twice the opponent's power, which a long-played save can make huge.
TEST_F(StoredValuesTest, TheReviveOfAHugePowerStopsAtTheLimit) {
    StartWith("AgentPower_Key", INT32_MAX - 1);
    gm().StartGame(true);
    gm().OnGameOver(false);
    gm().OnPlayerRevive("Match");
    EXPECT_EQ(gm().PlayerFighter().Health(), INT32_MAX);
}

TEST_F(StoredValuesTest, AnUnlockTypeOutsideLevelAndAdIsKeptAndShownAsAnError) {
    auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
    store->SaveEnum("Skin_1_UnlockType_Key", "UnlockType", 7);
    StartApp(std::move(store));
    platform::GameObject& entry = gm().SkinShopItems()[1]->gameObject();
    EXPECT_EQ(entry.transform().Find("LockClaim/State")->gameObject().GetComponent<platform::Text>()->text(), "ERROR!");
    EXPECT_EQ(app->store().LoadEnum("Skin_1_UnlockType_Key", "UnlockType"), 7);
}

}  // namespace
