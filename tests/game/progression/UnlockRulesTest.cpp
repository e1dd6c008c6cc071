// The unlock cascade of skins and weapons and the designers' reset commands.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/progression/ResourcesManager.h"

namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with its own app and
// its own store. A test changes items through the loaded resources and then reads the store
// directly.
class UnlockRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The app has to exist before the load, because the assets are reached through it.
        app = std::make_unique<platform::App>(testing_support::GameOptions());
        resources = app->assets().Load<Torvane::ResourcesManager>("resources.json");
    }
    platform::SaveStore& store() { return app->store(); }
    // The stored (unlocked, claimed, unlock type) of an item ID; absent keys read as "-".
    std::string Stored(const std::string& id) {
        auto b = [&](const char* suffix) {
            auto v = store().LoadBool(id + suffix);
            return v ? (*v ? "1" : "0") : "-";
        };
        auto t = store().LoadEnum<Torvane::UnlockType>(id + "_UnlockType_Key");
        // The three parts are joined without separators: "10Ad" means unlocked, not claimed, type
        // Ad. A stored type other than Ad prints as "Level".
        return std::string(b("_IsUnlocked_Key")) + b("_IsClaimed_Key") +
               (t ? (*t == Torvane::UnlockType::Ad ? "Ad" : "Level") : "-");
    }
    std::unique_ptr<platform::App> app;
    // Members are destroyed in reverse order of declaration, so this reference is dropped before
    // the app goes.
    std::shared_ptr<Torvane::ResourcesManager> resources;
};

TEST_F(UnlockRulesTest, TheCascadeKeepsTheThreeStoredPropertiesConsistent) {
    auto& skin = resources->Skins()[3];
    skin.IsClaimed(true);  // a locked skin claimed: claimed, unlocked and Ad, in that order
    EXPECT_EQ(Stored("Skin_3"), "11Ad");

    auto& weapon = resources->Weapons()[2];
    weapon.IsClaimed(true);
    weapon.IsClaimed(false);  // un-claiming does not lock
    EXPECT_EQ(Stored("Weapon_2"), "10Ad");
    weapon.IsUnlocked(false);  // locking does not un-claim, and sets the unlock type back
    EXPECT_EQ(Stored("Weapon_2"), "00Level");
}

TEST_F(UnlockRulesTest, SetUnlockedStoresTheAuthoredFlagsThroughTheCascade) {
    auto& skin = resources->Skins()[4];
    // Writing the fields directly leaves the store alone until SetUnlocked runs. The authored
    // claim wins over isUnlocked = false, so the item ends unlocked.
    skin.isUnlocked = false;
    skin.isClaimed = true;
    skin.SetUnlocked();
    EXPECT_EQ(Stored("Skin_4"), "11Ad");
}

TEST_F(UnlockRulesTest, RSkinRenumbersAndLocksAllButTheFirstWithoutTouchingTheSelection) {
    // The stored 2, the 5 in memory and the 0 after the reset all differ, which shows that only
    // the value in memory moves.
    store().SaveInt("SelectedSkin_Key", 2);
    for (auto& s : resources->Skins()) s.ID("Old");
    resources->Skins()[0].IsClaimed(true);
    const auto firstBefore = Stored("Skin_0");
    resources->selectedSkin = 5;
    resources->RSkin();
    for (size_t i = 0; i < resources->Skins().size(); ++i)
        EXPECT_EQ(resources->Skins()[i].ID(), "Skin_" + std::to_string(i));
    EXPECT_EQ(Stored("Skin_0"), firstBefore);
    EXPECT_EQ(Stored("Skin_1"), "00Level");
    EXPECT_EQ(Stored("Skin_5"), "00Level");
    EXPECT_EQ(resources->selectedSkin, 0);
    EXPECT_EQ(store().LoadInt("SelectedSkin_Key"), 2);
}

TEST_F(UnlockRulesTest, ResetResourcesStoresOnlyWhatGoesThroughStoredSetters) {
    // Each seeded number differs from its reset value. Coins become 100 in memory while the store
    // keeps 777; the weapon goes from 3 to 0 in the store itself.
    store().SaveInt("Coins_Key", 777);
    store().SaveInt("SelectedSkin_Key", 1);
    store().SaveInt("SelectedLevel_Key", 4);
    store().SaveInt("SelectedWeapon_Key", 3);
    store().SaveInt("LevelPhaseNo_Key", 6);
    resources->Levels()[2].LevelComplete(true);
    resources->ResetResources();
    EXPECT_EQ(resources->coins, 100);
    EXPECT_EQ(store().LoadInt("Coins_Key"), 777);
    EXPECT_EQ(store().LoadInt("SelectedSkin_Key"), 1);
    EXPECT_EQ(store().LoadInt("SelectedLevel_Key"), 4);
    EXPECT_EQ(store().LoadInt("SelectedWeapon_Key"), 0);
    EXPECT_EQ(store().LoadInt("LevelPhaseNo_Key"), 1);
    EXPECT_FALSE(resources->Levels()[2].LevelComplete());
    EXPECT_EQ(resources->Levels()[7].ID(), "Level 7");
    EXPECT_EQ(resources->Agents()[5].ID(), "Agent_5");
    // The semicolon is part of the key that is looked up.
    EXPECT_EQ(store().LoadInt("CoinsReward_Key;"), 200);
    EXPECT_EQ(store().LoadInt("PlayerPower_Key"), 16);
    EXPECT_EQ(store().LoadInt("HealthPrice_Key"), 100);
}

TEST_F(UnlockRulesTest, TCopiesTheReferencePlacementOrChangesNothingWithoutOne) {
    auto& weapon = resources->Weapons()[1];
    weapon.position = {1, 2, 3};
    weapon.reference = "somewhere";
    // Without a placement the position stays as it was, yet the reference is still cleared.
    weapon.T(std::nullopt);
    EXPECT_EQ(weapon.position, (platform::Vector3{1, 2, 3}));
    EXPECT_TRUE(weapon.reference.empty());
    // The three vectors differ, so a mix-up of position, rotation and scale would show.
    weapon.T(Torvane::WeaponData::Placement{{0, 0.1f, 0}, {0, 90, 0}, {1, 1, 2}});
    EXPECT_EQ(weapon.position, (platform::Vector3{0, 0.1f, 0}));
    EXPECT_EQ(weapon.rotation, (platform::Vector3{0, 90, 0}));
    EXPECT_EQ(weapon.scale, (platform::Vector3{1, 1, 2}));
}

}  // namespace
