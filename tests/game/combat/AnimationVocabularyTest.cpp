// The animation vocabulary's pickers and the animation-state behaviours and relays on the real fighters.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "GameFixture.h"
#include "game/combat/Agent.h"
#include "game/combat/AnimBoolState.h"
#include "game/combat/AnimSendEvent.h"
#include "game/combat/CharacterAnimEventReciever.h"
#include "game/combat/Player.h"
#include "game/combat/RandomIntAnim.h"
#include "game/shared/StaticStrings.h"
#include "platform/animation/AnimationSystem.h"

namespace {

using platform::Animator;
using Torvane::StaticStrings;

constexpr int32_t H(const char* s) { return Animator::StringToHash(s); }

// The hashes are compile-time constants: nothing hashes a name at run time.
static_assert(StaticStrings::IsHighAttack_Anim_State == H("IsHighAttack"));
static_assert(StaticStrings::GameStart_Anim_State == H("GameStart"));

class VocabularyTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        StartApp();
        Steps(1);
    }
    Animator& PlayerAnim() { return *gm().PlayerFighter().Anim(); }
    Animator& AgentAnim() { return *gm().Agent().Anim(); }
    void ClearAttackBools(Animator& a) {
        for (auto p : {"IsHighAttack", "IsMidAttack", "IsLowAttack", "IsRight"}) a.SetBool(p, false);
    }
};

TEST_F(VocabularyTest, AttackPickersDrawFromTheirPools) {
    std::set<int32_t> northEast, victories;
    for (int i = 0; i < 200; ++i) {
        northEast.insert(StaticStrings::GetSwipeUpRightAttack());
        victories.insert(StaticStrings::GetGameOverAnim());
        EXPECT_EQ(StaticStrings::GetSwipeUpAttack(), H("Sword_Attack_R_Whirlwind_fast"));
    }
    EXPECT_EQ(northEast, (std::set<int32_t>{H("Sword_Attack_Sp_R"), H("Sword_Attack_Sp_RRound_fast")}));
    EXPECT_EQ(victories, (std::set<int32_t>{H("Sword1h_Vicotry_1"), H("Sword1h_Victory_2"), H("Sword1h_Victory_3"),
                                            H("Sword1h_Victory_4")}));
    EXPECT_EQ(StaticStrings::GetSwipeDownAttack(), StaticStrings::GetSwipeLeftAttack());
    EXPECT_EQ(StaticStrings::GetSwipDownLeftAttack(), H("Attack_Place_slow_Rdown_1"));
}

TEST_F(VocabularyTest, DodgesAndHitReactionsFollowTheAttackersBools) {
    struct Case {
        bool high, mid, low, right;
        const char* dodge;
        const char* reaction;
    };
    const Case cases[] = {
        {false, false, false, false, "Sword1h_ShortDodge_1", "Sword1h_Hit_Head_Front"},
        {true, true, true, false, "Sword1h_ShortDodge_1", "Sword1h_Hit_Head_Front"},
        {true, false, false, true, "Sword1h_ShortDodge_1", "Sword1h_Hit_Head_Front"},
        {false, true, true, true, "Sword1h_ShortDodge_Mid2", "Sword1h_Hit_Torso_Right"},
        {false, true, false, false, "Sword1h_ShortDodge_Mid2", "Sword1h_Hit_Torso_Left"},
        {false, false, true, true, "Sword1h_ShortDodge_Low2", "Sword1h_Hit_Legs_Right"},
        {false, false, true, false, "Sword1h_ShortDodge_Low2", "Sword1h_Hit_Legs_Left"},
    };
    AgentAnim().SetEnabled(false);  // keeps the opponent's own behaviours from writing its bools
    for (const auto& c : cases) {
        Animator& a = AgentAnim();
        a.SetBool("IsHighAttack", c.high);
        a.SetBool("IsMidAttack", c.mid);
        a.SetBool("IsLowAttack", c.low);
        a.SetBool("IsRight", c.right);
        EXPECT_EQ(StaticStrings::GetDodge(gm().Agent()), H(c.dodge)) << c.dodge;
        EXPECT_EQ(StaticStrings::GetHitReaction(a), H(c.reaction)) << c.reaction;
    }
}

// Drives a behaviour by hand with a chosen normalized time, as the animator would.
platform::AnimatorStateInfo At(float t) {
    platform::AnimatorStateInfo info;
    info.normalizedTime = t;
    return info;
}

TEST_F(VocabularyTest, AnimBoolStateWritesOnceAfterAStrictThresholdAndResetsOnExit) {
    Animator& a = PlayerAnim();
    a.SetEnabled(false);
    Torvane::AnimBoolState b;
    b.param = "IsMidAttack";
    b.value = true;
    b.setOnTime = true;
    b.reset = true;
    b.time = 0.25f;
    b.setHitDirection = false;
    b.OnStateEnter(a, At(0), 0);
    EXPECT_FALSE(a.GetBool("IsMidAttack"));
    b.OnStateUpdate(a, At(0.25f), 0);  // exactly at the threshold: not yet
    EXPECT_FALSE(a.GetBool("IsMidAttack"));
    b.OnStateUpdate(a, At(0.26f), 0);
    EXPECT_TRUE(a.GetBool("IsMidAttack"));
    a.SetBool("IsMidAttack", false);
    b.OnStateUpdate(a, At(1.3f), 0);  // once per visit, looping or not
    EXPECT_FALSE(a.GetBool("IsMidAttack"));
    a.SetBool("IsMidAttack", true);
    b.OnStateExit(a, At(1.4f), 0);
    EXPECT_FALSE(a.GetBool("IsMidAttack"));
    // A visit left before the threshold gets no timed write, but the reset all the same.
    a.SetBool("IsMidAttack", true);
    b.OnStateEnter(a, At(0), 0);
    b.OnStateUpdate(a, At(0.2f), 0);
    b.OnStateExit(a, At(0.2f), 0);
    EXPECT_FALSE(a.GetBool("IsMidAttack"));
    // The side is written on every entry by default.
    Torvane::AnimBoolState side;
    a.SetBool("IsRight", false);
    side.OnStateEnter(a, At(0), 0);
    EXPECT_TRUE(a.GetBool("IsRight"));
}

TEST_F(VocabularyTest, AnimBoolStateCallsTheFightersOperationByNameAndLogsAnUnknownOne) {
    Animator& a = PlayerAnim();
    Torvane::AnimBoolState b;
    b.sendEvent = true;
    b._event = "OnGamestart";
    a.ResetTrigger("GameStart");
    b.OnStateEnter(a, At(0), 0);
    EXPECT_TRUE(a.GetBool("GameStart"));  // the fighter's own OnGamestart fired the trigger
    platform::LogCapture log;
    b._event = "Fly";
    b.OnStateEnter(a, At(0), 0);
    EXPECT_TRUE(log.Contains("has no operation named 'Fly'"));
}

TEST_F(VocabularyTest, AnimSendEventActsOnlyOnTheOpponentsAnimator) {
    gm().StartGame(true);
    std::vector<std::string> fades;
    platform::AnimationSystem::onCrossFade = [&](Animator& a, const std::string& s) {
        fades.push_back((&a == &AgentAnim() ? "agent " : "player ") + s);
    };
    Torvane::AnimSendEvent b;
    b.sendEventOnUpdate = true;
    b.sendEventOnExit = true;
    b.sendEventTimeRange = {0.4f, 0.4f};
    b.comboProbability = {1, 2};  // always chains
    b.OnStateEnter(PlayerAnim(), At(0), 0);
    b.OnStateUpdate(PlayerAnim(), At(0.9f), 0);
    b.OnStateExit(PlayerAnim(), At(1), 0);
    EXPECT_TRUE(fades.empty());
    EXPECT_FALSE(b.hasSent);
    AgentAnim().SetEnabled(false);
    b.OnStateEnter(AgentAnim(), At(0), 0);
    EXPECT_FLOAT_EQ(b.randValue, 0.4f);
    b.OnStateUpdate(AgentAnim(), At(0.39f), 0);
    EXPECT_TRUE(fades.empty());
    b.OnStateUpdate(AgentAnim(), At(0.4f), 0);  // at or above the moment
    EXPECT_EQ(fades.size(), 1u);
    b.OnStateUpdate(AgentAnim(), At(0.5f), 0);
    EXPECT_EQ(fades.size(), 1u);
    ClearAttackBools(AgentAnim());
    b.OnStateExit(AgentAnim(), At(1), 0);  // one visit, two requests
    EXPECT_EQ(fades.size(), 2u);
    platform::AnimationSystem::onCrossFade = nullptr;
}

TEST_F(VocabularyTest, TheComboChanceIsOneInTheRangeWidthWhenItHoldsOne) {
    gm().StartGame(true);
    AgentAnim().SetEnabled(false);
    struct Case {
        int x, y;
        double chance;
    };
    for (const Case c : {Case{0, 1, 0}, Case{1, 2, 1}, Case{0, 2, 0.5}, Case{2, 5, 0}}) {
        Torvane::AnimSendEvent b;
        b.sendEventOnExit = true;
        b.comboProbability = {c.x, c.y};
        int ones = 0;
        for (int i = 0; i < 400; ++i) {
            b.OnStateExit(AgentAnim(), At(1), 0);
            ones += b.r == 1;
        }
        EXPECT_NEAR(ones / 400.0, c.chance, 0.08) << c.x << "," << c.y;
    }
}

TEST_F(VocabularyTest, RandomIntAnimDrawsBelowItsMaximum) {
    Animator& a = PlayerAnim();
    Torvane::RandomIntAnim b;
    b.param = "Variant";
    b.maxInt = 1;
    // The player's controller has no "Variant": an unknown name changes nothing and reads 0.
    b.OnStateEnter(a, At(0), 0);
    EXPECT_EQ(a.GetInteger("Variant"), 0);
}

TEST_F(VocabularyTest, TheRelayWritesTheBoolBeforeItTellsTheFighter) {
    gm().StartGame(true);
    Animator& a = PlayerAnim();
    auto* relay = a.gameObject().GetComponent<Torvane::CharacterAnimEventReciever>();
    ASSERT_NE(relay, nullptr);
    relay->IOnActivateWeapon("IsLowAttack");
    EXPECT_TRUE(a.GetBool("IsLowAttack"));
    EXPECT_TRUE(gm().PlayerFighter().Weapon()->IsLive());
    relay->IOnDeactivateWeapon("IsLowAttack");
    EXPECT_FALSE(a.GetBool("IsLowAttack"));
    EXPECT_FALSE(gm().PlayerFighter().Weapon()->IsLive());
    // Outside a running match the fighter ignores the call, but the bool is written all the same.
    gm().GameOver(true);
    relay->IOnDeactivateWeapon("IsHighAttack");
    a.SetBool("IsHighAttack", true);
    relay->IOnDeactivateWeapon("IsHighAttack");
    EXPECT_FALSE(a.GetBool("IsHighAttack"));
}

}  // namespace
