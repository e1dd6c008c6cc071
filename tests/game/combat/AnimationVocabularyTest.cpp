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

// The pickers against the fighters' controllers as authored: an attack picker yields only states whose clip makes
// the blade live, and together they reach every such state; the victory picker yields four poses that are
// neither attacks nor the idle.
TEST_F(VocabularyTest, PickersDrawTheAuthoredAttacksAndVictoryPoses) {
    // A state's clip makes the weapon live when it carries the activation event.
    auto attacks = [](const Animator& a) {
        std::set<int32_t> out;
        for (const auto& state : a.controller->layers.at(0).states) {
            if (!state.clip) continue;
            for (const auto& e : state.clip->events)
                if (e.function == "IOnActivateWeapon") out.insert(state.shortNameHash);
        }
        return out;
    };
    const std::set<int32_t> authored = attacks(PlayerAnim());
    ASSERT_FALSE(authored.empty());
    EXPECT_EQ(attacks(AgentAnim()), authored);

    const std::pair<const char*, int32_t (*)()> pickers[] = {
        {"north", StaticStrings::GetSwipeUpAttack},   {"north-east", StaticStrings::GetSwipeUpRightAttack},
        {"east", StaticStrings::GetSwipeRightAttack}, {"south-east", StaticStrings::GetSwipeDownRightAttack},
        {"south", StaticStrings::GetSwipeDownAttack}, {"south-west", StaticStrings::GetSwipDownLeftAttack},
        {"west", StaticStrings::GetSwipeLeftAttack},  {"north-west", StaticStrings::GetSwipeUpLeftAttack},
    };
    std::map<std::string, std::set<int32_t>> drawn;
    std::set<int32_t> reached, victories;
    for (int i = 0; i < 200; ++i) {
        for (const auto& [direction, pick] : pickers) drawn[direction].insert(pick());
        victories.insert(StaticStrings::GetGameOverAnim());
    }
    for (const auto& [direction, states] : drawn) {
        for (int32_t s : states) EXPECT_TRUE(authored.count(s)) << direction << " draws a state that is no attack";
        reached.insert(states.begin(), states.end());
    }
    EXPECT_EQ(reached, authored) << "an authored attack no swipe draws";
    EXPECT_EQ(drawn["north-east"].size(), 2u);  // the one direction with two attacks draws both
    EXPECT_EQ(drawn["south"], drawn["west"]);

    EXPECT_EQ(victories.size(), 4u);
    for (int32_t v : victories) {
        EXPECT_GE(PlayerAnim().controller->FindState(0, v), 0);
        EXPECT_GE(AgentAnim().controller->FindState(0, v), 0);
        EXPECT_FALSE(authored.count(v));
        EXPECT_NE(v, Animator::StringToHash(StaticStrings::IsIdle_Anim_State));
    }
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
    app->world().GetSystem<platform::AnimationSystem>().onCrossFade = [&](Animator& a, const std::string& s) {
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

TEST_F(VocabularyTest, RandomIntAnimDrawsFromZeroBelowItsMaximum) {
    // The fighters' controllers have no int parameter: an animator of its own with one, "Variant", starting at -1.
    auto controller = std::make_shared<platform::AnimatorController>();
    controller->path = "test/Variant.controller.json";
    controller->parameters.push_back(
        {.name = "Variant", .hash = H("Variant"), .type = platform::AnimatorParameterType::Int, .defaultInt = -1});
    Animator& a = app->world().CreateObject("Variant").AddComponent<Animator>();
    a.controller = platform::AssetRef<platform::AnimatorController>(controller->path, controller);
    ASSERT_EQ(a.GetInteger("Variant"), -1);

    Torvane::RandomIntAnim b;
    b.param = "Variant";
    b.maxInt = 3;
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) {
        b.OnStateEnter(a, At(0), 0);
        drawn.insert(a.GetInteger("Variant"));
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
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
