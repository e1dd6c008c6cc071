// The upgrade panel, the shop's entries and taps, the settings toggles and the once-per-device tutorial.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "game/combat/Player.h"
#include "game/shop/ShopItem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/UIEvents.h"

namespace {

// Each test seeds an in-memory save, starts the whole game on it, acts through the same calls the
// buttons and entries use, then reads back the records, the stored keys and the objects of the
// scene. Whatever a test wants stored must be in the save before StartApp takes it, because
// entries, labels and fighters are built from it during the start.
class PanelTest : public testing_support::GameFixture {
protected:
    // Searches depth first and tests the starting node before its children, so the first match in
    // tree order wins and the start itself can be the result. Inactive objects are found too,
    // which the preview tests rely on for models that are not showing.
    static platform::Transform* FindNamed(platform::Transform& t, const std::string& name) {
        if (t.gameObject().name() == name) return &t;
        for (auto* child : t.children())
            if (auto* found = FindNamed(*child, name)) return found;
        return nullptr;
    }
    // Seeds integers only; bools and enums are added by the test on the returned store, before it
    // is moved into StartApp. An empty list gives an empty save, so every value then starts from
    // the authored content.
    std::unique_ptr<platform::SaveStore> StoreWith(std::initializer_list<std::pair<const char*, int>> ints) {
        auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
        for (auto [k, v] : ints) store->SaveInt(k, v);
        return store;
    }
    // Reads the object's own flag and ignores its parents, so a marker can count as shown while
    // the panel around it is hidden. The path has to exist, since the result of Find is used
    // directly.
    bool Shown(const std::string& path) { return app->world().Find(path)->activeSelf(); }
    // The trailing slash is part of the prefix: the tests append the child's name to it.
    const std::string kHealth = "Canvas/Menu/HealthUpgrade/";
    const std::string kPower = "Canvas/Menu/PowerUpgrade/";
};

TEST_F(PanelTest, UpgradesCostTheirPriceAndRaiseItAndShowTheAdMarkerWhenShort) {
    // The price column refers to the upgrade being bought, while health and power are both checked
    // in every case, so a purchase that changed the wrong figure would fail.
    struct Case {
        int coins;
        bool power;
        int coinsAfter, healthAfter, powerAfter, priceAfter;
        bool logsAd;
    };
    // A health purchase with 100 coins pays 100, lifts health from 100 to 150 and the price from
    // 100 to 200. A power purchase costs the same but adds 5, from 16 to 21. With 99 coins nothing
    // changes except that the ad line is logged.
    const Case cases[] = {
        {100, false, 0, 150, 16, 200, false},  // coins equal to the price
        {99, false, 99, 100, 16, 100, true},   // one below
        {100, true, 0, 100, 21, 200, false},
        {99, true, 99, 100, 16, 100, true},
    };
    for (const auto& c : cases) {
        // A new game for each case puts prices and figures back to the authored ones; otherwise
        // the second case would already face a price of 200.
        StartApp(StoreWith({{"Coins_Key", c.coins}}));
        // Capturing starts after the game has started, so only the purchase itself can supply the
        // line looked for.
        platform::LogCapture log;
        c.power ? gm().UprgradePower() : gm().UpgradeHealth();
        auto& ug = rm().UpgradableData();
        EXPECT_EQ(rm().Coins(), c.coinsAfter);
        EXPECT_EQ(ug.Health_Player(), c.healthAfter);
        EXPECT_EQ(ug.Power_Player(), c.powerAfter);
        EXPECT_EQ(c.power ? ug.Power_Price() : ug.Health_Price(), c.priceAfter);
        EXPECT_EQ(log.Contains("SHOWING AD"), c.logsAd);
        // The fighter already standing in the scene must take the new figure at once, without a
        // reload. After a refused purchase it still has its 100.
        EXPECT_EQ(gm().PlayerFighter().Health(), c.healthAfter);
        if (c.power) {
            EXPECT_EQ(gm().PlayerFighter().Weapon()->Power(), c.powerAfter);
        }
        // Both prices are positive, so with the coins short of both, both markers show.
        if (c.coinsAfter < 100) {
            // Price and ad marker replace each other: the price is hidden whenever the ad marker
            // takes its place.
            EXPECT_FALSE(Shown(kHealth + "HealthPrice"));
            EXPECT_TRUE(Shown(kHealth + "HealthWatchAD"));
            EXPECT_TRUE(Shown(kPower + "PowerWatchAD"));
        }
    }
}

TEST_F(PanelTest, TwoHundredFiftyCoinsBuyOneHealthUpgradeThenTheSecondOnlyLogs) {
    // The first purchase leaves 250 - 100 = 150 coins and raises the price to 200, so the second
    // one is short by 50.
    StartApp(StoreWith({{"Coins_Key", 250}}));
    gm().UpgradeHealth();
    EXPECT_EQ(rm().Coins(), 150);
    EXPECT_EQ(Label("healthPriceText"), "<sprite=\"btn_icon_gold\", index=0> 200");
    // The coin label has two spaces before its number where the price label has one; the
    // comparison is exact, so both spellings matter.
    EXPECT_EQ(Label("cointext"), "<sprite=\"btn_icon_gold\", index=0>  150");
    EXPECT_TRUE(Shown(kHealth + "HealthWatchAD"));  // 150 coins, price 200
    EXPECT_TRUE(Shown(kPower + "PowerPrice"));      // the power price of 100 is still covered
    // Starting the capture between the two purchases ties the ad line to the second one.
    platform::LogCapture log;
    gm().UpgradeHealth();
    EXPECT_TRUE(log.Contains("SHOWING AD"));
    EXPECT_EQ(rm().Coins(), 150);
    EXPECT_EQ(rm().UpgradableData().Health_Player(), 150);
}

TEST_F(PanelTest, ShopEntriesShowTheirLockStateTextAndSelectionAtBuildTime) {
    auto store = StoreWith({{"SelectedSkin_Key", 0}});
    store->SaveBool("Skin_2_IsUnlocked_Key", true);  // unlocked, not claimed
    store->SaveBool("Skin_3_IsClaimed_Key", true);   // claimed, not unlocked: first lock only
    // Kind 1 gives the ad text in the table below, in place of a level number.
    store->SaveEnum("Skin_2_UnlockType_Key", "UnlockType", 1);
    StartApp(std::move(store));
    auto& skins = gm().SkinShopItems();
    ASSERT_EQ(skins.size(), 6u);
    // The state text is checked with activeInHierarchy, which is false under a hidden parent. With
    // the shop screen active, the result depends on the claim lock alone.
    app->world().Find("Canvas/Shop")->SetActive(true);
    // The two locks follow two separate flags: firstLock is LockUnlock and goes when the item is
    // unlocked, otherLock is LockClaim and goes when it is claimed. Skin 3, claimed but never
    // unlocked, therefore keeps the first and loses the second.
    struct Look {
        int index;
        bool firstLock, otherLock;
        const char* text;
    };
    for (const Look l :
         {Look{0, false, false, "<sprite=\"btn_icon_ad\", index=0> CLAIM"}, Look{1, true, true, "LVL 1"},
          Look{2, false, true, "<sprite=\"btn_icon_ad\", index=0> CLAIM"}, Look{3, true, false, "LVL 5"}}) {
        platform::GameObject& entry = skins[static_cast<size_t>(l.index)]->gameObject();
        EXPECT_EQ(entry.transform().Find("LockUnlock")->gameObject().activeSelf(), l.firstLock) << l.index;
        EXPECT_EQ(entry.transform().Find("LockClaim")->gameObject().activeSelf(), l.otherLock) << l.index;
        // The condition is written whatever the state, and shows only while the claim lock does: a claimed
        // entry reads as owned, not as for sale.
        const platform::GameObject& state = entry.transform().Find("LockClaim/State")->gameObject();
        EXPECT_EQ(state.GetComponent<platform::Text>()->text(), l.text);
        EXPECT_EQ(state.activeInHierarchy(), l.otherLock) << l.index;
    }
    // Reads the colour of an entry's frame, which is how the selection is made visible.
    auto frame = [&](int i) {
        return skins[static_cast<size_t>(i)]
            ->gameObject()
            .transform()
            .Find("Frame")
            ->gameObject()
            .GetComponent<platform::Image>()
            ->color();
    };
    EXPECT_TRUE(skins[0]->IsSelected());
    EXPECT_EQ(frame(0), (platform::Color{1, 213 / 255.0f, 74 / 255.0f, 1}));  // selected colour
    EXPECT_EQ(frame(1), platform::Color::White());                            // the template's
}

TEST_F(PanelTest, TappingEntriesSelectsOnlyClaimedOnes) {
    auto store = StoreWith({});
    store->SaveBool("Weapon_1_IsClaimed_Key", true);
    store->SaveBool("Skin_1_IsClaimed_Key", true);
    store->SaveBool("Skin_2_IsUnlocked_Key", true);
    StartApp(std::move(store));
    // The preview models exist only once the shop has been shown, and the weapon check further
    // down needs them.
    platform::UIEvents::Broadcast("OpenShop");  // the shop screen, with its preview
    platform::LogCapture log;
    gm().SkinShopItems()[3]->Select();  // locked
    gm().SkinShopItems()[2]->Select();  // unlocked, not claimed
    // Comparing the whole list also proves that each refused tap logs exactly one line and that
    // opening the shop is not counted. The wording has to match the game's text letter for letter.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"YOU BEED TO UNLOCK ITEM", "SHOW REWARDED AD TO CLAIM ITEM"}));
    EXPECT_EQ(rm().SelectedSkin(), 0);

    // Kept from before the tap, because selecting a weapon replaces the player's object. No frame
    // is stepped before the check, so the old object can still be asked whether it is being
    // destroyed.
    platform::GameObject* oldWeapon = &gm().PlayerFighter().Weapon()->gameObject();
    gm().WeaponShopItems()[1]->Select();
    EXPECT_EQ(app->store().LoadInt("SelectedWeapon_Key"), 1);
    EXPECT_TRUE(oldWeapon->IsDestroying());
    EXPECT_TRUE(gm().WeaponShopItems()[1]->IsSelected());
    EXPECT_FALSE(gm().WeaponShopItems()[0]->IsSelected());
    // The weapon preview moves into the preview skin's right hand.
    platform::Transform* preview = FindNamed(app->world().Find("ShopPreview")->transform(), "Preview_Weapon_1");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->parent()->gameObject().name(), "RightHand");
    // The player's own model is a second place a weapon can hang, so the root is checked to show
    // that this hand belongs to the preview.
    EXPECT_EQ(preview->parent()->root().gameObject().name(), "ShopPreview");

    // A new skin means a new model, and the weapon has to be put on it again: the broadsword
    // chosen above must still be the one in use.
    platform::GameObject* oldModel = gm().PlayerFighter().Model();
    gm().SkinShopItems()[1]->Select();
    EXPECT_EQ(app->store().LoadInt("SelectedSkin_Key"), 1);
    EXPECT_TRUE(oldModel->IsDestroying());
    EXPECT_EQ(gm().PlayerFighter().Model()->name(), "Skin_1_Ranger");
    EXPECT_EQ(gm().PlayerFighter().Weapon()->gameObject().name(), "Weapon_1_Broadsword");
}

TEST_F(PanelTest, ThePreviewModelsAreMadeWhenTheShopFirstShows) {
    auto store = StoreWith({{"SelectedSkin_Key", 2}, {"SelectedWeapon_Key", 3}});
    // A stored selection counts only if its item is claimed. Without these two flags the game
    // would fall back from skin 2 and weapon 3 and the checks below would fail.
    store->SaveBool("Skin_2_IsClaimed_Key", true);
    store->SaveBool("Weapon_3_IsClaimed_Key", true);
    StartApp(std::move(store));
    // Looked up again on every call, because LoadLevel replaces the scene and a kept reference
    // would point into the old one.
    auto holder = [&]() -> platform::Transform& { return app->world().Find("ShopPreview")->transform(); };
    // A load, and a reload after taps on the entries, build the entries and arm the player, and no preview.
    EXPECT_TRUE(gm().PlayerFighter().Model()->name().starts_with("Skin_2_"));
    EXPECT_TRUE(gm().PlayerFighter().Weapon()->gameObject().name().starts_with("Weapon_3_"));
    EXPECT_EQ(holder().childCount(), 0);
    // A tap with the shop closed changes the selection but must not build a preview. It also makes
    // weapon 0 the selected one, which the loop below expects in place of the stored 3.
    gm().WeaponShopItems()[0]->Select();
    gm().LoadLevel("Match");
    StepIntoNewScene();
    EXPECT_EQ(holder().childCount(), 0);
    EXPECT_FALSE(holder().gameObject().activeSelf());

    // The shop screen shows them: every model, the selected skin with the selected weapon in its right hand.
    platform::LogCapture log;
    platform::UIEvents::Broadcast("OpenShop");
    EXPECT_TRUE(log.Lines().empty());
    // All six of each kind must exist, yet only skin 2 and weapon 0 may be visible. Visibility is
    // read through the parents, so a weapon under a hidden skin would not count.
    for (int i = 0; i < 6; ++i) {
        const platform::Transform* skin = FindNamed(holder(), "Preview_Skin_" + std::to_string(i));
        const platform::Transform* weapon = FindNamed(holder(), "Preview_Weapon_" + std::to_string(i));
        ASSERT_NE(skin, nullptr) << i;
        ASSERT_NE(weapon, nullptr) << i;
        EXPECT_EQ(skin->gameObject().activeInHierarchy(), i == 2) << i;
        EXPECT_EQ(weapon->gameObject().activeInHierarchy(), i == 0) << i;
    }
    const platform::Transform* weapon = FindNamed(holder(), "Preview_Weapon_0");
    EXPECT_EQ(weapon->parent()->gameObject().name(), "RightHand");
    EXPECT_EQ(weapon->parent()->root().gameObject().name(), "ShopPreview");
    // Searching below skin 2 alone shows that the weapon hangs on the visible model and not on one
    // of the five hidden ones.
    EXPECT_NE(FindNamed(*FindNamed(holder(), "Preview_Skin_2"), "Preview_Weapon_0"), nullptr);
    // Once a scene: shown again, the same models.
    const int models = holder().childCount();
    // Models built a second time would raise the holder's child count.
    platform::UIEvents::Broadcast("CloseShop");
    platform::UIEvents::Broadcast("OpenShop");
    EXPECT_EQ(holder().childCount(), models);
}

TEST_F(PanelTest, TheSoundToggleFlipsTheFlagTextColoursAndMixerAndSurvivesAReload) {
    StartApp();
    auto& mixer = app->world().GetSystem<platform::AudioSystem>().mixer();
    // A function and not a kept pointer, since the reload further down builds a new text object.
    auto sfxText = [&] { return app->world().Find("Canvas/Settings/Sfx/Text")->GetComponent<platform::Text>(); };
    EXPECT_EQ(sfxText()->text(), "SFX: ON");
    // The mixer holds 0 while the setting is on and -80 while it is off.
    EXPECT_EQ(mixer.GetFloat("Sfx Volume"), 0.0f);
    gm().SetSfxSettings();
    EXPECT_EQ(sfxText()->text(), "SFX: OFF");
    EXPECT_EQ(mixer.GetFloat("Sfx Volume"), -80.0f);
    EXPECT_EQ(app->store().LoadBool("SfxOn_Key"), false);
    gm().SetSfxSettings();
    EXPECT_EQ(sfxText()->text(), "SFX: ON");
    EXPECT_EQ(sfxText()->color(), platform::Color::White());
    EXPECT_EQ(mixer.GetFloat("Sfx Volume"), 0.0f);
    // The third flip leaves the setting off, so the reload has a value to restore that differs
    // from the default.
    gm().SetSfxSettings();
    gm().LoadLevel("Match");
    StepIntoNewScene();
    EXPECT_EQ(sfxText()->text(), "SFX: OFF");  // the reloaded scene applies the stored flag at once
    EXPECT_EQ(mixer.GetFloat("Sfx Volume"), -80.0f);
    gm().SetVibrateSettings();
    EXPECT_EQ(app->world().Find("Canvas/Settings/Vibrate/Text")->GetComponent<platform::Text>()->text(),
              "VIBRATE: OFF");
    EXPECT_EQ(app->store().LoadBool("VibrateOn_Key"), false);
}

// Music is a setting of its own, beside the two flags of the data asset: off it silences the music's group and
// nothing else, and a reload and a cold start keep it.
TEST_F(PanelTest, TheMusicToggleSilencesOnlyTheMusicAndIsStoredUnderItsOwnKey) {
    StartApp();
    auto& mixer = app->world().GetSystem<platform::AudioSystem>().mixer();
    // Finds the text anew each time, so it stays usable after both the reload and the restart.
    auto musicText = [&] { return app->world().Find("Canvas/Settings/Music/Text")->GetComponent<platform::Text>(); };
    EXPECT_EQ(musicText()->text(), "MUSIC: ON");
    EXPECT_EQ(app->store().LoadBool("MusicOn_Key"), true);  // the default, stored at the first scene load
    EXPECT_EQ(mixer.GetFloat("Music Volume"), 0.0f);
    gm().SetMusicSettings();
    EXPECT_EQ(musicText()->text(), "MUSIC: OFF");
    EXPECT_EQ(mixer.GetFloat("Music Volume"), -80.0f);
    // The other group and the other flag are read as well, to show that the toggle touches nothing
    // but its own setting.
    EXPECT_EQ(mixer.GetFloat("Sfx Volume"), 0.0f);
    EXPECT_EQ(app->store().LoadBool("MusicOn_Key"), false);
    EXPECT_TRUE(rm().SettingsData().SfxOn());
    gm().LoadLevel("Match");
    StepIntoNewScene();
    EXPECT_EQ(musicText()->text(), "MUSIC: OFF");
    EXPECT_EQ(mixer.GetFloat("Music Volume"), -80.0f);
    Restart();
    // Asked from the app again, so that nothing rests on the mixer reference taken before the
    // restart.
    EXPECT_EQ(app->world().GetSystem<platform::AudioSystem>().mixer().GetFloat("Music Volume"), -80.0f);
    gm().SetMusicSettings();
    EXPECT_EQ(musicText()->text(), "MUSIC: ON");
    EXPECT_EQ(app->world().GetSystem<platform::AudioSystem>().mixer().GetFloat("Music Volume"), 0.0f);
}

// The upgrade buttons show what the next purchase brings: the figure now and after it, beside the price.
TEST_F(PanelTest, UpgradeButtonsShowTheirFigureNowAndAfterTheNextPurchase) {
    // Enough for one purchase of each kind at 100, leaving 50. The figures step by 50 for health
    // and by 5 for power.
    StartApp(StoreWith({{"Coins_Key", 250}}));
    EXPECT_EQ(Label("healthFigureText"), "100 \u2192 150");
    EXPECT_EQ(Label("powerFigureText"), "16 \u2192 21");
    gm().UpgradeHealth();
    gm().UprgradePower();
    EXPECT_EQ(Label("healthFigureText"), "150 \u2192 200");
    EXPECT_EQ(Label("powerFigureText"), "21 \u2192 26");
    gm().UpgradeHealth();  // 50 coins left: only logs, the figures stay
    EXPECT_EQ(Label("healthFigureText"), "150 \u2192 200");
}

TEST_F(PanelTest, TheTutorialOpensOncePerDevice) {
    // Declared outside the game, so the list keeps growing across the reload and the restart, and
    // a second opening would show as a second entry.
    std::vector<std::string> events;
    // Set before StartApp, so that the listener is in place when the first scene sends its event.
    onWorld = [&](platform::World& world) {
        platform::UIEvents::AddListener(world, [&](const std::string& e) { events.push_back(e); });
    };
    StartApp();
    Steps(3);
    EXPECT_EQ(events, (std::vector<std::string>{"VeiwTutorial_Event"}));
    EXPECT_TRUE(app->world().Find("Canvas/Tutorial")->activeSelf());
    // Both ways back into the scene are tried: a reload within the running game, then a restart
    // that has only the save to go by.
    gm().LoadLevel("Match");
    StepIntoNewScene();
    Steps(3);
    Restart();
    Steps(3);
    EXPECT_EQ(events, (std::vector<std::string>{"VeiwTutorial_Event"}));
}

}  // namespace
