// Fighters on the real match scene: the match guards, hits, death, revival, the parry window, weapon contacts
// and the opponent's decisions.
#include <gtest/gtest.h>

#include <map>

#include "GameFixture.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/match/MatchTrace.h"
#include "game/shared/StaticStrings.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/UIEvents.h"
#include "platform/input/Swipe.h"
#include "platform/input/Vibration.h"
#include "platform/physics/Collision.h"

namespace {

using Torvane::StaticStrings;

// Fixture that starts the app, lets one step pass and then hooks three recorders into the running
// world: UI events, cross-fade requests and sound indices. Tests call the fighters' operations
// directly and compare what was recorded. GoogleTest builds a new fixture for each test, so the
// vectors begin empty, and their order is the order of the calls.
class CombatTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        StartApp();
        Steps(1);  // past the first-run tutorial
        platform::World& world = app->world();
        platform::UIEvents::AddListener(world, [this](const std::string& e) { events.push_back(e); });
        // Any animator other than the player's is labelled "agent ". The request is recorded when
        // it is made, so a test can check it without stepping a frame.
        world.GetSystem<platform::AnimationSystem>().onCrossFade = [this](platform::Animator& a,
                                                                          const std::string& state) {
            crossFades.push_back((&a == player().Anim() ? "player " : "agent ") + state);
        };
        // Keeps the sound index alone. A test that needs the variant or the source installs its
        // own callback, and from then on this vector gets no more entries.
        trace().onSound = [this](int32_t index, int32_t, float, platform::AudioSource&) { sounds.push_back(index); };
    }
    Torvane::MatchTrace& trace() { return app->world().GetSystem<Torvane::MatchTrace>(); }
    Torvane::Player& player() { return gm().PlayerFighter(); }
    Torvane::Agent& agent() { return gm().Agent(); }
    // A contact of `weapon` on a body part of `target`, as the physics step reports it.
    platform::Collision ContactOn(Torvane::Character& target, const char* bone = "Chest") {
        platform::Collision c;
        // "Chest" gives Hips/Spine/Chest and any other name gives Hips/Spine. The model must
        // contain that path, because the result is dereferenced straight away.
        platform::Transform* part = target.Model()->transform().Find(std::string("Hips/Spine") +
                                                                     (std::string(bone) == "Chest" ? "/Chest" : ""));
        c.transform = part;
        c.gameObject = &part->gameObject();
        c.contacts.push_back({part->position(), {0, 0, 1}});
        return c;
    }
    std::vector<std::string> crossFades;
    std::vector<int> sounds;
    std::vector<std::string> events;
};

TEST_F(CombatTest, GuardedOperationsDoNothingOutsideARunningMatch) {
    const platform::SwipeFinger finger;
    struct Case {
        const char* what;
        std::function<void()> setUp;
    };
    // Before the start, then after the game over.
    player().SwipeNorth(finger);
    player().SwipeWest(finger);
    player().OnCollision(30, ContactOn(player()));
    player().IOnActivateWeapon();
    EXPECT_TRUE(crossFades.empty());
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(player().Health(), 100);
    EXPECT_FALSE(player().Weapon()->IsLive());

    // The checks below reuse the vectors without clearing them, so they also rely on neither of
    // these calls requesting a cross-fade.
    gm().StartGame(true);
    gm().GameOver(true);
    player().SwipeSouth(finger);
    agent().OnCollision(30, ContactOn(agent()));
    EXPECT_TRUE(crossFades.empty());
    EXPECT_EQ(agent().Health(), 100);
}

TEST_F(CombatTest, AttacksAreDroppedDuringAnAttackAndTheDodgeWhileParrying) {
    gm().StartGame(true);
    const platform::SwipeFinger finger;
    // Sets the flag by hand rather than swiping, so the fighter counts as attacking while no
    // cross-fade has been recorded yet.
    player().Anim()->SetBool(StaticStrings::IsMidAttack_Anim_State, true);
    player().SwipeNorthEast(finger);
    EXPECT_TRUE(crossFades.empty());
    player().SwipeWest(finger);  // a dodge may cut into the fighter's own attack
    ASSERT_EQ(crossFades.size(), 1u);
    // The opponent has no attack bool set, so the picker falls through to its default dodge.
    EXPECT_EQ(crossFades[0], "player Sword1h_ShortDodge_1");
    // A single entry shows that the dropped north-east swipe was silent too.
    EXPECT_EQ(sounds, (std::vector<int>{3}));
    player().Anim()->SetBool(StaticStrings::IsParrying_Anim_State, true);
    player().SwipeWest(finger);
    EXPECT_EQ(crossFades.size(), 1u);
}

// Covers a hit that lands while an attack is still winding up. The attack's activation event lies
// inside the fade to the hit reaction, so it could still arm the blade after the attack was cut.
TEST_F(CombatTest, AnAttackCutJustBeforeItsBladeGoesLiveNeitherArmsItNorKeepsItsFlag) {
    gm().StartGame(true);
    agent().SwipeNorth({});  // the whirlwind: its blade goes live 0.197 s in, on the 12th frame
    // Ten frames at 60 per second are about 0.167 s, short of the 0.197 s activation. The two
    // asserts after it confirm that the attack is running and the blade is not yet live.
    Steps(10);
    ASSERT_TRUE(agent().IsAttacking());
    ASSERT_FALSE(agent().Weapon()->IsLive());
    // A hit now: the two-frame fade into the hit reaction passes the attack's activation event.
    agent().OnCollision(10, ContactOn(agent()));
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        ASSERT_FALSE(agent().Weapon()->IsLive()) << "frame " << i << " of the hit reaction";
    }
    // A flag left set would make the fighter count as still attacking, and the south swipe below
    // would be dropped.
    EXPECT_FALSE(agent().IsAttacking());
    crossFades.clear();
    agent().SwipeSouth({});  // and the next attack goes through, blade and all
    EXPECT_EQ(crossFades, (std::vector<std::string>{"agent Attack_Move_slow_Lup"}));
    Steps(15);
    EXPECT_TRUE(agent().Weapon()->IsLive());
}

TEST_F(CombatTest, BothBladesGoOffWhenTheMatchEndsAndStayOffThroughTheRevive) {
    gm().StartGame(true);
    agent().SwipeNorth({});
    // Stops at the first live frame, or after 30 frames so that a blade that never arms fails the
    // assert rather than hanging the test.
    for (int i = 0; i < 30 && !agent().Weapon()->IsLive(); ++i) Steps(1);
    ASSERT_TRUE(agent().Weapon()->IsLive());
    // Arms the player's blade without an attack, so both blades are live when the match ends.
    player().IOnActivateWeapon();
    gm().OnGameOver(false);  // the victory pose cuts the attack before its deactivation
    EXPECT_FALSE(agent().Weapon()->IsLive());
    EXPECT_FALSE(player().Weapon()->IsLive());
    Steps(60);
    gm().OnPlayerRevive("Match");
    // Read after the revive, which sets a new health value. Any later drop would mean a blade had
    // struck during the ten frames.
    const int32_t health = player().Health();
    for (int i = 0; i < 10; ++i) {
        Steps(1);
        ASSERT_FALSE(agent().Weapon()->IsLive()) << "frame " << i << " after the revive";
    }
    EXPECT_EQ(player().Health(), health);
}

TEST_F(CombatTest, TheDodgeFollowsTheEnemysAttackHeight) {
    gm().StartGame(true);
    const platform::SwipeFinger finger;
    agent().Anim()->SetBool(StaticStrings::IsLowAttack_Anim_State, true);
    agent().Anim()->SetBool(StaticStrings::IsMidAttack_Anim_State, true);
    player().SwipeWest(finger);
    EXPECT_EQ(crossFades.back(), "player Sword1h_ShortDodge_Mid2");  // middle wins over low
}

// Checks one ordinary hit and one that exceeds the health left: 100 - 30 = 70, then 70 - 90 would
// be -20 and is held at 0. The label has to follow both.
TEST_F(CombatTest, AHitTakesTheFullDamageAndHealthStopsAtZero) {
    gm().StartGame(true);
    // The victim's reaction is chosen from the attacker's bools, so they are set on the opponent
    // although the player is hit. Low and not right gives the left leg reaction.
    agent().Anim()->SetBool(StaticStrings::IsLowAttack_Anim_State, true);
    agent().Anim()->SetBool(platform::Animator::StringToHash("IsRight"), false);
    player().OnCollision(30, ContactOn(player()));
    EXPECT_EQ(player().Health(), 70);
    EXPECT_EQ(crossFades.back(), "player Sword1h_Hit_Legs_Left");
    EXPECT_EQ(sounds, (std::vector<int>{1}));
    EXPECT_EQ(player().HealthLabel()->text(), "70");
    player().OnCollision(90, ContactOn(player()));
    EXPECT_EQ(player().Health(), 0);
    EXPECT_EQ(player().HealthLabel()->text(), "0");
    // True at once, with no frame stepped. The end of the match, by contrast, comes only after the
    // death delay.
    EXPECT_TRUE(player().PlayerDead());
}

TEST_F(CombatTest, ADeathRunsItsStepsInOrderInGameTimeUnderSlowMotion) {
    gm().StartGame(true);
    agent().OnCollision(200, ContactOn(agent()));
    EXPECT_EQ(sounds, (std::vector<int>{1}));  // the hit sound; the rest waits 0.15 s of game time
    EXPECT_FALSE(gm().GameOver());
    // Slow motion eases the time scale down over 0.25 s of real time, so 0.15 s of game time takes longer
    // than 9 frames.
    int frames = 0;
    // The limit of 100 frames keeps a match that never ends from hanging the test.
    while (!gm().GameOver() && frames < 100) {
        Steps(1);
        ++frames;
    }
    // At full speed 0.15 s would be exactly 9 frames, so needing more shows that the delay runs on
    // the slowed clock.
    EXPECT_GT(frames, 9);
    EXPECT_LT(app->world().clock().timeScale(), 1.0f);
    EXPECT_EQ(sounds, (std::vector<int>{1, 4, 5}));  // death cry, then the winner's victory voice
    EXPECT_EQ(agent().Puppet()->state(), platform::Puppet::State::Dead);
    EXPECT_EQ(events, (std::vector<std::string>{"GameOverWin"}));
    EXPECT_FALSE(player().Anim()->applyRootMotion);
    // The wait is measured on the game clock, because slow motion makes a frame count unreliable
    // here. The small tolerance absorbs rounding in the summed frame times.
    const double over = app->world().clock().time();
    while (app->world().clock().time() - over < 1.0 - 1e-6) Steps(1);
    Steps(1);
    EXPECT_TRUE(player().Anim()->applyRootMotion);  // one second of game time after the game over
}

// Both fighters drop to zero in the same frame, the opponent first, so two death sequences are
// pending together. The first death decides the result; a second ending would add another event or
// change the coins.
TEST_F(CombatTest, BothFightersFallingInOneDeathDelayEndTheMatchOnce) {
    gm().StartGame(true);
    agent().OnCollision(200, ContactOn(agent()));
    player().OnCollision(200, ContactOn(player()));
    Steps(60);
    EXPECT_EQ(events, (std::vector<std::string>{"GameOverWin"}));
    EXPECT_EQ(rm().Coins(), 100);  // the win payout alone
}

TEST_F(CombatTest, ARevivedPlayerGetsTwiceTheOpponentsPowerAndTheBarKeepsItsMaximum) {
    gm().StartGame(true);
    agent().Weapon()->UpdatePower(12);
    player().OnCollision(200, ContactOn(player()));
    // Half a second of real time, which has to cover the 0.15 s death delay even while time is
    // slowed. The assert below confirms that it did.
    Steps(30);
    ASSERT_TRUE(gm().GameOver());
    gm().OnPlayerRevive("Match");
    // Twice the opponent's power of 12, not the full 100.
    EXPECT_EQ(player().Health(), 24);
    EXPECT_EQ(player().HealthLabel()->text(), "24");
    EXPECT_FALSE(player().PlayerDead());
    EXPECT_EQ(player().Puppet()->state(), platform::Puppet::State::Alive);
    EXPECT_EQ(agent().Health(), 100);  // the opponent keeps what it had
    // Searches the whole list because the hit and the game over have recorded requests as well,
    // and only the presence of the idle matters.
    EXPECT_NE(std::find(crossFades.begin(), crossFades.end(), "agent Sword Idle"), crossFades.end());
}

// The player's window opens with CanParry while the opponent is attacking and is judged once that
// attack's bool clears. A dodge counts only if the west swipe came inside the window and no hit
// landed before it closed.
TEST_F(CombatTest, TheParryWindowJudgesTheEvasion) {
    struct Case {
        const char* what;
        bool swipeWest, swipeBefore, hit;
        bool expectDodged;
    };
    const Case cases[] = {
        {"dodged", true, false, false, true},
        {"hit during the window", true, false, true, false},
        {"nothing", false, false, false, false},
        {"a west swipe before the window", false, true, false, false},
    };
    for (const auto& c : cases) {
        // Starts over for each case, so that a dodge judged in one does not carry into the next.
        StartApp();
        Steps(1);
        gm().StartGame(true);
        agent().Anim()->SetEnabled(false);  // the opponent attacks only as the test says
        const platform::SwipeFinger finger;
        if (c.swipeBefore) {
            player().SwipeWest(finger);
            Steps(60);  // the dodge is over by the time the window opens
        }
        // With the opponent's animator disabled, this bool stays set until the test clears it,
        // which fixes how long the window lasts.
        agent().Anim()->SetBool(StaticStrings::IsHighAttack_Anim_State, true);
        player().CanParry();
        EXPECT_TRUE(player().InParryMode()) << c.what;
        if (c.swipeWest) player().SwipeWest(finger);
        Steps(2);
        if (c.hit) player().OnCollision(10, ContactOn(player()));
        Steps(2);
        // Ends the attack and with it the window. The steps that follow give the player frames in
        // which to notice and judge the evasion.
        agent().Anim()->SetBool(StaticStrings::IsHighAttack_Anim_State, false);
        Steps(2);
        EXPECT_FALSE(player().InParryMode()) << c.what;
        EXPECT_EQ(player().Dodged(), c.expectDodged) << c.what;
    }
}

// Contacts are handed straight to the blade's handler, so the test controls their timing and
// target. Each accepted hit takes 16: 100 to 84, then 84 to 68.
TEST_F(CombatTest, WeaponContactsFollowTheirRules) {
    gm().StartGame(true);
    Torvane::Weapon& blade = *player().Weapon();
    int hits = 0;
    trace().onEffect = [&](int32_t index, int32_t, bool play) { hits += play && index == 0; };
    blade.OnCollisionEnter(ContactOn(player()));  // its own owner
    // Starts as a valid contact on the opponent and is then pointed at the floor, so only the
    // object struck makes it different.
    platform::Collision untagged = ContactOn(agent());
    platform::GameObject& floor = app->world().CreateObject("Floor");
    untagged.gameObject = &floor;
    untagged.transform = &floor.transform();
    blade.OnCollisionEnter(untagged);  // not a body part
    EXPECT_EQ(hits, 0);
    blade.OnCollisionEnter(ContactOn(agent()));
    EXPECT_EQ(agent().Health(), 84);
    EXPECT_EQ(hits, 1);
    // 0.2 s later the hit interval still holds; 0.5 s after the first the blade deals damage again.
    Steps(12);
    blade.OnCollisionEnter(ContactOn(agent()));
    EXPECT_EQ(agent().Health(), 84);
    // With the 12 frames before, this makes 30 frames, or 0.5 s since the first hit. The refused
    // contact in between did not restart the interval.
    Steps(18);
    blade.OnCollisionEnter(ContactOn(agent()));
    EXPECT_EQ(agent().Health(), 68);
    // The callback captures a local by reference, so it is removed before that variable goes out
    // of scope.
    trace().onEffect = nullptr;
}

TEST_F(CombatTest, ABladeSwooshesByHeightWhenItGoesLiveAndClashesOnlyWhenADodgeTurnsItAside) {
    struct Sound {
        int32_t index, variant;
        std::string source;
    };
    std::vector<Sound> heard;
    // Replaces the fixture's recorder and keeps the source name too, since this test has to tell
    // which blade or fighter made a sound.
    trace().onSound = [&](int32_t index, int32_t variant, float, platform::AudioSource& s) {
        heard.push_back({index, variant, s.name()});
    };
    gm().StartGame(true);
    for (Torvane::Character* f :
         {static_cast<Torvane::Character*>(&player()), static_cast<Torvane::Character*>(&agent())})
        f->Anim()->SetEnabled(false);  // the fighters attack only as the test says

    const struct {
        int32_t height;
        int32_t variant;
    } heights[] = {{StaticStrings::IsHighAttack_Anim_State, 0},
                   {StaticStrings::IsMidAttack_Anim_State, 1},
                   {StaticStrings::IsLowAttack_Anim_State, 2}};
    for (const auto& h : heights) {
        heard.clear();
        // Must come before the activation, which picks the swoosh variant from the height bool
        // that is set at that moment.
        agent().Anim()->SetBool(h.height, true);
        agent().IOnActivateWeapon();
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].index, 3);  // the voice first, on the fighter's own source
        EXPECT_EQ(heard[1].index, 8);
        EXPECT_EQ(heard[1].variant, h.variant);
        EXPECT_EQ(heard[1].source, "AgentBlade");
        agent().IOnDeactivateWeapon();
        agent().Anim()->SetBool(h.height, false);
    }
    // The blade's sounds go through the sound effects' group, so the settings' toggle silences them too.
    auto* recorder = app->world().GetSystem<platform::AudioSystem>().recorder();
    ASSERT_NE(recorder, nullptr);
    // Looks at the latest recorded sound, so this check has to stay right after the loop, where a
    // swoosh was the last thing heard.
    EXPECT_EQ(recorder->records().back().group, "Sfx");

    const struct {
        const char* what;
        bool attacking, live, clash;
    } dodges[] = {
        {"a live blade turned aside", true, true, true},
        {"a dodge during the wind-up", true, false, false},
        {"a dodge with no attack coming", false, false, false},
    };
    for (const auto& d : dodges) {
        heard.clear();
        agent().Anim()->SetBool(StaticStrings::IsHighAttack_Anim_State, d.attacking);
        // Sets the blade's state apart from the attack bool, which allows the wind-up case:
        // attacking, but not yet live.
        agent().Weapon()->Activate(d.live);
        player().IOCharacterDodge();
        EXPECT_FALSE(agent().Weapon()->IsLive()) << d.what;
        // Searches rather than counts, as a dodge can make other sounds. The clash comes from the
        // dodging player's blade, not from the attacker's.
        const bool clashed = std::any_of(heard.begin(), heard.end(),
                                         [](const Sound& s) { return s.index == 9 && s.source == "PlayerBlade"; });
        EXPECT_EQ(clashed, d.clash) << d.what;
        agent().Anim()->SetBool(StaticStrings::IsHighAttack_Anim_State, false);
    }
}

// Without StartGame the damage is refused by the fighter, yet the weapon still plays its effect
// and marks itself as having collided.
TEST_F(CombatTest, AContactBeforeTheStartDealsNothingButStillShowsTheHit) {
    int effects = 0;
    trace().onEffect = [&](int32_t index, int32_t, bool) { effects += index == 0; };
    player().Weapon()->OnCollisionEnter(ContactOn(agent()));
    EXPECT_EQ(agent().Health(), 100);
    EXPECT_EQ(effects, 1);
    EXPECT_TRUE(player().Weapon()->HasCollided());
    trace().onEffect = nullptr;
}

TEST_F(CombatTest, TheOpponentPicksSevenDirectionsEvenlyAndNeverWhenAFighterIsDead) {
    gm().StartGame(true);
    std::map<std::string, int> picks;
    // 1400 decisions over seven directions give about 200 each.
    for (int i = 0; i < 1400; ++i) {
        crossFades.clear();
        agent().CanAttack_AnimEvent();
        ASSERT_EQ(crossFades.size(), 1u);
        ++picks[crossFades[0]];
        Steps(1);  // the request is applied; clear the attack state for the next decision
        // Returns the opponent to idle. Together with clearing the bools below, this keeps the
        // next decision from being dropped as an attack during an attack, which would fail the
        // size assert.
        agent().Anim()->Play(platform::Animator::StringToHash("Fight Idle"));
        for (auto p : {StaticStrings::IsHighAttack_Anim_State, StaticStrings::IsMidAttack_Anim_State,
                       StaticStrings::IsLowAttack_Anim_State})
            agent().Anim()->SetBool(p, false);
    }
    int west = 0;
    for (const auto& [state, n] : picks) west += state.find("Dodge") != std::string::npos ? n : 0;
    EXPECT_EQ(west, 0);
    // Seven handlers draw from eight attack states (the north-east pool holds two).
    int north = picks["agent Sword_Attack_R_Whirlwind_fast"];
    // The standard deviation is about 13, so a margin of 60 makes a chance failure very unlikely.
    EXPECT_NEAR(north, 200, 60);
    // No frame is stepped after this, so the opponent must refuse because the player is dead,
    // before the match itself is over.
    player().OnCollision(500, ContactOn(player()));
    crossFades.clear();
    agent().CanAttack_AnimEvent();
    EXPECT_TRUE(crossFades.empty());
}

// For the opponent, CanParry is a decision whether to dodge. At one half, 400 calls give about 200
// dodges with a standard deviation of 10, so the margin of 40 is four deviations.
TEST_F(CombatTest, TheOpponentDodgesAboutHalfOfTheLiveWindowsAndNeverWhileDodging) {
    gm().StartGame(true);
    agent().Anim()->SetEnabled(false);
    int dodges = 0;
    for (int i = 0; i < 400; ++i) {
        crossFades.clear();
        agent().CanParry();
        dodges += !crossFades.empty();
    }
    EXPECT_NEAR(dodges, 200, 40);
    agent().Anim()->SetBool(StaticStrings::IsParrying_Anim_State, true);
    crossFades.clear();
    // Fifty tries, because a single one would stay empty about half the time even without the
    // parrying guard.
    for (int i = 0; i < 50; ++i) agent().CanParry();
    EXPECT_TRUE(crossFades.empty());
}

TEST_F(CombatTest, InitThreeTimesSubscribesThreeTimesAndTheStartFiresTheTriggerEachTime) {
    // The app's start has already set the player up once, so these two calls bring it to three
    // subscriptions.
    gm().SetPlayer();
    gm().SetPlayer();
    EXPECT_EQ(gm().OnGameStart.Count(), 4u);  // the opponent once, the player three times
    gm().StartGame(true);
    // A trigger can be read like a bool until a transition consumes it, so it is checked before
    // any frame is stepped.
    EXPECT_TRUE(player().Anim()->GetBool(StaticStrings::GameStart_Anim_State));
}

}  // namespace

TEST_F(CombatTest, AHitThePlayerTakesBuzzesThePhoneOnlyWhileTheStoredSettingIsOn) {
    auto& vibration = app->world().GetSystem<platform::Vibration>();
    auto& settings = rm().SettingsData();
    // Sets a known starting value, since the call further down flips the setting rather than
    // switching it off outright.
    settings.ViberateOn(true);
    player().OnCollision(10, ContactOn(player()));  // before the start: no hit is taken
    EXPECT_EQ(vibration.pulses(), 0);

    gm().StartGame(true);
    player().OnCollision(10, ContactOn(player()));
    EXPECT_EQ(vibration.pulses(), 1);
    EXPECT_EQ(vibration.lastMilliseconds(), 40);
    agent().OnCollision(10, ContactOn(agent()));  // the opponent's hits are not felt
    EXPECT_EQ(vibration.pulses(), 1);

    gm().SetVibrateSettings();  // the settings screen's toggle turns it off, and the store keeps that
    // Reads the stored value back, so the toggle must have been saved and not only changed in
    // memory.
    EXPECT_EQ(store().LoadBool(StaticStrings::vibrateOn_Key), false);
    player().OnCollision(10, ContactOn(player()));
    EXPECT_EQ(vibration.pulses(), 1);
}
