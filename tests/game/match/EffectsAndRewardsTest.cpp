// Match effects and end-of-match rewards: slow motion, sounds, the swipe arrow, weapon placement, the reward
// bar and the reward coins.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "GameFixture.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/match/MatchTrace.h"
#include "game/match/RewardCoinImg.h"
#include "game/match/RewardItemClaimer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/UIEvents.h"

namespace {

// Drives the started match scene through its controller and reads the results back from the scene,
// the sound recorder, the mixer, the save store and the log. Time passes through Steps, at 60
// frames to the second, so a duration in the game turns into a frame count here: 0.25 s is 15
// steps. SetUp starts the app and runs one frame. A test that needs other saved data fills an
// in-memory store and calls StartApp again, after which the helpers look things up in the new
// world.
class EffectsTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        StartApp();
        Steps(1);
    }
    platform::GameObject& Find(const char* path) { return *app->world().Find(path); }
    platform::Image& ImageAt(const char* path) { return *Find(path).GetComponent<platform::Image>(); }
};

// Each case writes the two settings, starts the slow motion and records the clock's scale for 60
// frames beyond the expected end, so a late second dip would show. A scale of 0 is the telling
// case: a hold timed on scaled time would stand still there and not end.
TEST_F(EffectsTest, SlowMotionRunsOnRealTimeForEveryAllowedScaleAndHold) {
    // The settings are written by field name through the type registry, from JSON values, so both
    // names must stay registered for GameManager.
    auto* type = platform::TypeRegistry::Get().Find("GameManager");
    platform::ReadContext ctx("test", nullptr);
    struct Case {
        float scale, hold;
        int framesToFullSpeed;  // 0.25 s down, the hold, 0.25 s back, all of real time
    };
    // The frame count is (0.25 + hold + 0.25) * 60: a hold of 1 gives 90 and a hold of 0 gives 30.
    // With a scale of 1 there is no dip, and the count just sets how long the test watches.
    const Case cases[] = {{0.5f, 0.5f, 60}, {0, 0.5f, 60}, {0, 1, 90}, {0.2f, 0, 30}, {1, 0.5f, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slowMoScale " + std::to_string(c.scale) + ", slowmoDuration " + std::to_string(c.hold));
        type->FindField("slowMoScale")->read(&gm(), nlohmann::ordered_json(c.scale), ctx);
        type->FindField("slowmoDuration")->read(&gm(), nlohmann::ordered_json(c.hold), ctx);
        gm().SetTimeScale(false);
        std::vector<float> scales;  // after each frame
        for (int i = 0; i < c.framesToFullSpeed + 60; ++i) {
            Steps(1);
            scales.push_back(app->world().clock().timeScale());
        }
        // Below full speed from the first frame on, without a break, and at full speed from the expected one.
        const auto below = std::count_if(scales.begin(), scales.end(), [](float v) { return v < 1; });
        // This index counts from zero while framesToFullSpeed counts from one, hence the + 1
        // below. For 60 frames, the first 59 are below 1 and the sixtieth, index 59, is exactly 1.
        const auto firstFull = std::find(scales.begin(), scales.end(), 1.0f) - scales.begin();
        if (c.scale < 1) {
            EXPECT_EQ(below, c.framesToFullSpeed - 1);
            EXPECT_EQ(firstFull + 1, c.framesToFullSpeed);
        } else {
            EXPECT_EQ(below, 0);
        }
        // With a hold of 0 the lowest value lasts a moment, so this also needs a frame to land on
        // the bottom of the dip: 0.25 s is exactly 15 frames.
        EXPECT_NEAR(*std::min_element(scales.begin(), scales.end()), c.scale, 1e-4);
        EXPECT_EQ(scales.back(), 1.0f);
    }
    // True has to leave the clock at full speed within the call itself, as no frame runs before
    // the check.
    gm().SetTimeScale(true);
    EXPECT_EQ(app->world().clock().timeScale(), 1.0f);
}

TEST_F(EffectsTest, WithSlowMotionOffTheTimeScaleNeverChanges) {
    auto* type = platform::TypeRegistry::Get().Find("GameManager");
    platform::ReadContext ctx("test", nullptr);
    type->FindField("slowMotion")->read(&gm(), nlohmann::ordered_json(false), ctx);
    // 0.75 is neither full speed nor a slow-motion setting, so a write from either call would
    // show. The 30 frames, half a second, also catch a change that comes in gradually.
    app->world().clock().SetTimeScale(0.75f);
    gm().SetTimeScale(true);
    gm().SetTimeScale(false);
    Steps(30);
    EXPECT_EQ(app->world().clock().timeScale(), 0.75f);
}

TEST_F(EffectsTest, PlaySFXDrawsVariantsEvenlyAndFallsBackToTheControllersSource) {
    std::vector<int> variants;
    std::vector<std::string> sources;
    app->world().GetSystem<Torvane::MatchTrace>().onSound = [&](int32_t, int32_t v, float, platform::AudioSource& s) {
        variants.push_back(v);
        sources.push_back(s.name());
    };
    // A variant of -1 asks for a random draw, and a null source makes the controller play the
    // sound on its own. Two even variants give about 300 zeros in 600 draws with a standard
    // deviation near 12, so the margin of 60 is almost five deviations and chance alone hardly
    // ever fails it.
    for (int i = 0; i < 600; ++i) gm().PlaySFX(1, 1.25f, nullptr, -1);
    const auto zeros = std::count(variants.begin(), variants.end(), 0);
    EXPECT_NEAR(zeros, 300, 60);
    EXPECT_EQ(std::set<std::string>(sources.begin(), sources.end()), std::set<std::string>{"GameManager"});
    EXPECT_FLOAT_EQ(Find("GameManager").GetComponent<platform::AudioSource>()->pitch, 1.25f);
    variants.clear();
    // A variant of 0 or more is taken as given: twenty calls in a row must all report 1, which a
    // random draw would almost surely miss.
    for (int i = 0; i < 20; ++i) gm().PlaySFX(6, 1, nullptr, 1);
    EXPECT_EQ(std::set<int>(variants.begin(), variants.end()), std::set<int>{1});
    // A source that is given plays the sound itself.
    gm().PlaySFX(3, 0.9f, gm().PlayerFighter().SfxSource(), -1);
    EXPECT_EQ(sources.back(), "Player");
    auto* recorder = app->world().GetSystem<platform::AudioSystem>().recorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->records().back().source, "Player");
    EXPECT_NEAR(recorder->records().back().pitch, 0.9f, 1e-6);
}

TEST_F(EffectsTest, MusicFollowsTheScreensOnItsOwnGroupWhichTheSfxToggleLeavesAlone) {
    auto& audio = app->world().GetSystem<platform::AudioSystem>();
    // Gives the mixer group of the first record of a clip. It searches the whole history, so it
    // tells whether a clip was ever started, not whether it still sounds.
    auto playing = [&](const char* clip) {
        for (const platform::PlayRecord& r : audio.recorder()->records())
            if (r.clip == clip) return r.group;
        return std::string("not played");
    };
    EXPECT_EQ(playing("music_menu"), "Music");
    EXPECT_EQ(playing("music_match"), "not played");
    platform::UIEvents::Broadcast("StartMatch");
    Steps(1);
    EXPECT_EQ(playing("music_match"), "Music");

    platform::AudioMixer& mixer = audio.mixer();
    // The volume parameter has to exist on the mixer under this name, or an unchanged music gain
    // below would prove little.
    ASSERT_TRUE(mixer.GetFloat("Music Volume").has_value());
    gm().SetSfxSettings();  // sound effects off
    EXPECT_EQ(mixer.GetFloat("Sfx Volume"), -80);
    EXPECT_FLOAT_EQ(mixer.GroupGain(mixer.FindGroup("Music")), 1);
    gm().SetSfxSettings();
}

TEST_F(EffectsTest, NeitherTheArrowNorTheEvasionMessageShowsBeforeTheFirstSwipe) {
    // Both were hidden while the HUD was: the fade-out of the new player's Init must not play when it shows.
    platform::UIEvents::Broadcast("StartMatch");
    gm().StartGame(true);
    platform::Image& arrow = ImageAt("Canvas/HUD/Arrow");
    platform::Text& evasion = *Find("Canvas/HUD/Evasion").GetComponent<platform::Text>();
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        // The alpha must be exactly 0 in each of the 30 frames, since a fade-out that starts from
        // full would show in the first few and be gone by the end.
        ASSERT_EQ(arrow.alpha(), 0) << "frame " << i;
        ASSERT_EQ(evasion.alpha(), 0) << "frame " << i;
    }
    gm().PlayerFighter().SwipeNorth({});
    // Five frames are 0.08 s of a 0.35 s fade, so the arrow is just partly in and the check asks
    // for no more than a visible alpha.
    Steps(5);
    EXPECT_GT(arrow.alpha(), 0);
}

TEST_F(EffectsTest, TheArrowTurnsFadesInPulsesAndFadesOut) {
    platform::UIEvents::Broadcast("StartMatch");  // the HUD shows
    Steps(30);                                    // the new player's arrow pulse is over
    platform::Image& arrow = ImageAt("Canvas/HUD/Arrow");
    gm().AnimateArrow(135, true);
    EXPECT_NEAR(arrow.transform().localEulerAngles().z, 135, 1e-3);
    Steps(21);  // the 0.35 s fade in, ignoring the time scale
    EXPECT_NEAR(arrow.crossFadeAlpha(), 1, 1e-3);
    // That makes 46 frames since the call. The fade out takes 21 of them, so it has to begin by
    // frame 25, four frames after the fade in is complete.
    Steps(25);  // the punch ends, then the 0.35 s fade out
    EXPECT_NEAR(arrow.crossFadeAlpha(), 0, 1e-3);
    EXPECT_NEAR(arrow.transform().localScale().x, 1, 1e-4);  // the punch springs back to its start
    gm().AnimateArrow(0, false);
    EXPECT_NEAR(arrow.transform().localEulerAngles().z, 0, 1e-3);
    Steps(3);
    EXPECT_NE(arrow.transform().localScale().x, 1.0f);  // still pulses when fading out
}

TEST_F(EffectsTest, WeaponsTakeTheirRecordsPlacementInBothForms) {
    auto& weapons = rm().Weapons();
    // The record is edited in place before the weapon is asked for. The position and the angles
    // differ on each axis, and the scale stands out on y, so swapped axes or fields would show.
    weapons[2].position = {0.01f, 0.02f, 0.03f};
    weapons[2].rotation = {10, 20, 30};
    weapons[2].scale = {1, 2, 1};
    platform::Transform& hand = *gm().PlayerFighter().Anim()->GetBoneTransform(platform::HumanBodyBones::RightHand);
    platform::GameObject& byIndex = gm().GetWeapon(hand, 2);
    EXPECT_EQ(byIndex.transform().parent(), &hand);
    EXPECT_EQ(byIndex.transform().localPosition(), (platform::Vector3{0.01f, 0.02f, 0.03f}));
    const auto e = byIndex.transform().localEulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
    EXPECT_EQ(byIndex.transform().localScale(), (platform::Vector3{1, 2, 1}));
    EXPECT_EQ(byIndex.name(), "Weapon_2_Katana");
    platform::GameObject& selected = gm().GetWeapon(hand);  // the selected weapon, whatever index 2 is
    // The fresh save selects weapon 0, so the form without an index must not pick up the index
    // passed just before.
    EXPECT_EQ(selected.name(), "Weapon_0_Shortsword");
}

TEST_F(EffectsTest, TheRewardBarGrowsATenthPerWinAndFillsOnALevelClear) {
    struct Case {
        // The phase saved before the win. Phase 4 starts the bar at 0.4 and the win takes it to
        // 0.5, or 5/10; phase 9 goes from 0.9 to full, which also unlocks the skin.
        int phase;
        float expectedFill;
        bool unlockFx;
        const char* progress;  // beside the icon, with the item's name
    };
    for (const Case c : {Case{4, 0.5f, false, "5/10"}, Case{9, 1.0f, true, "10/10"}}) {
        auto store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
        store->SaveInt("LevelPhaseNo_Key", c.phase);  // level 1 rewards a skin
        StartApp(std::move(store));
        gm().StartGame(true);
        gm().OnGameOver(true);
        // Read before a frame has run: the bar still stands at the old phase, so the player sees
        // it grow rather than finding it already grown.
        EXPECT_NEAR(ImageAt("Canvas/GameOver/Win/RewardItem/Fill").fillAmount(), c.phase * 0.1f, 1e-5);
        Steps(181);  // 3 s
        EXPECT_NEAR(ImageAt("Canvas/GameOver/Win/RewardItem/Fill").fillAmount(), c.expectedFill, 1e-4);
        EXPECT_EQ(Find("Canvas/GameOver/Win/RewardItem/UnlockFX").activeSelf(), c.unlockFx);
        EXPECT_EQ(ImageAt("Canvas/GameOver/Win/RewardItem/Fill").sprite()->name, "icon_skin_1");
        EXPECT_EQ(Label("rewardItemNameText"), "Ranger");
        EXPECT_EQ(Label("rewardItemProgressText"), c.progress);
        // The unlock has to reach the save store too, not just the screen. A missing key counts as
        // locked.
        EXPECT_EQ(app->store().LoadBool("Skin_1_IsUnlocked_Key").value_or(false), c.unlockFx);
    }
}

TEST_F(EffectsTest, RewardCoinsBurstAlongTheirAnglesAndFlyIntoTheCoinDisplay) {
    gm().StartGame(true);
    gm().OnGameOver(true);
    // The argument true takes in inactive objects; the coins are hidden at this point and would
    // otherwise not be found.
    auto coins = Find("Canvas/GameOver/Win/Coins").GetComponentsInChildren<Torvane::RewardCoinImg>(true);
    ASSERT_EQ(coins.size(), 8u);
    for (auto* c : coins) EXPECT_FALSE(c->gameObject().activeSelf());  // hidden at start
    gm().AnimateRewardCoins();
    for (auto* c : coins) EXPECT_TRUE(c->gameObject().activeSelf());
    Steps(16);  // the 0.25 s burst
    const std::set<float> angles{20, 45, 70, 110, 135, 160};
    for (auto* c : coins) {
        const platform::Vector3 p = c->Rect().localPosition();
        const float r = std::sqrt(p.x * p.x + p.y * p.y);
        if (r < 1e-3f) continue;  // sx and sy both 0: the coin stays at its parent's origin
        // Each axis is the angle's cosine or sine times r times -1, 0 or 1.
        bool fits = false;
        // The angle, radius and signs are drawn at random, so the test searches for a combination
        // that explains the position. Radii go in steps of 0.5, which leaves a true radius at most
        // 0.25 from a tried one, well inside the 0.6 allowed per axis.
        for (float a : angles)
            for (float radius = 100; radius <= 150; radius += 0.5f) {
                const float cx = radius * std::cos(a * platform::kDeg2Rad),
                            cy = radius * std::sin(a * platform::kDeg2Rad);
                // The two signs are independent, so a coin can also lie on an axis: at 45 degrees
                // and radius 120 both parts are about 84.9, and signs -1 and 0 put it at (-84.9,
                // 0).
                for (int sx : {-1, 0, 1})
                    for (int sy : {-1, 0, 1})
                        fits |= std::fabs(p.x - cx * sx) < 0.6f && std::fabs(p.y - cy * sy) < 0.6f;
            }
        EXPECT_TRUE(fits) << p.x << "," << p.y;
    }
    Steps(120);
    for (auto* c : coins) EXPECT_FALSE(c->gameObject().activeSelf());  // landed and hidden
}

TEST_F(EffectsTest, ClaimOnlyWritesALogLine) {
    platform::LogCapture log;
    // A copy of the whole store, so the comparison after the claim catches a change to coins,
    // unlocks or anything else saved.
    auto entries = app->store().Entries();
    app->world().FindObjectOfType<Torvane::RewardItemClaimer>(true)->Claim();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"PLAY AD TO CLAIM REWARD"}));
    EXPECT_EQ(app->store().Entries(), entries);
}

}  // namespace
