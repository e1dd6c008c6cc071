// The authored fighter animation against what the game asks of it: the vocabulary's states and parameters are in
// both fighters' controllers with the right kinds, and every attack's blade crosses the other fighter where its
// height says, from the side it names, only while live and late enough for a dodge to answer it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "PoseGeometry.h"
#include "game/combat/Character.h"
#include "game/shared/StaticStrings.h"
#include "platform/animation/Animator.h"

namespace {

using platform::Animator;
using platform::AnimatorParameterType;
using Torvane::StaticStrings;

constexpr int32_t H(const char* s) { return Animator::StringToHash(s); }

// Every attack state some swipe can pick (the south and west pools share one).
const std::vector<const char*> kAttacks = {"Sword_Attack_R_Whirlwind_fast", "Sword_Attack_Sp_R",
                                           "Sword_Attack_Sp_RRound_fast",   "Attack_Move_slow_Backtrick",
                                           "Attack_Move_slow_whirl_L_2",    "Attack_Move_slow_Lup",
                                           "Attack_Place_slow_Rdown_1",     "Attack_Move_slow_Rdown_1"};
const std::vector<const char*> kDodges = {"Sword1h_ShortDodge_1", "Sword1h_ShortDodge_Mid2", "Sword1h_ShortDodge_Low2"};
const std::vector<const char*> kHitReactions = {"Sword1h_Hit_Head_Front", "Sword1h_Hit_Torso_Right",
                                                "Sword1h_Hit_Torso_Left", "Sword1h_Hit_Legs_Right",
                                                "Sword1h_Hit_Legs_Left"};
const std::vector<const char*> kVictories = {"Sword1h_Vicotry_1", "Sword1h_Victory_2", "Sword1h_Victory_3",
                                             "Sword1h_Victory_4"};

constexpr pose::Side kSides[] = {pose::Side::Player, pose::Side::Agent};

// A person answers a live blade after about this long; the dodge's evasion event and one frame for the
// cross-fade to begin come on top.
constexpr float kHumanReactionSeconds = 0.15f;
constexpr float kFrameSeconds = 1.0f / 60.0f;

class AnimationContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { stage = new pose::PoseStage(TORVANE_CONTENT_DIR); }
    static void TearDownTestSuite() {
        delete stage;
        stage = nullptr;
    }
    static Animator& Anim(pose::Side side) { return stage->AnimatorOf(side); }
    static void ClearAttackBools(Animator& a) {
        for (int32_t p : {StaticStrings::IsHighAttack_Anim_State, StaticStrings::IsMidAttack_Anim_State,
                          StaticStrings::IsLowAttack_Anim_State, H("IsRight")})
            a.SetBool(p, false);
    }
    static inline pose::PoseStage* stage = nullptr;
};

TEST_F(AnimationContentTest, BothControllersHaveEveryNamedParameterWithItsKind) {
    const struct {
        const char* name;
        int32_t hash;
        AnimatorParameterType kind;
    } parameters[] = {
        {"IsHighAttack", StaticStrings::IsHighAttack_Anim_State, AnimatorParameterType::Bool},
        {"IsMidAttack", StaticStrings::IsMidAttack_Anim_State, AnimatorParameterType::Bool},
        {"IsLowAttack", StaticStrings::IsLowAttack_Anim_State, AnimatorParameterType::Bool},
        {"IsParrying", StaticStrings::IsParrying_Anim_State, AnimatorParameterType::Bool},
        {"IsAttacking", StaticStrings::IsAttacking_Anim_State, AnimatorParameterType::Bool},
        {"IsRight", H("IsRight"), AnimatorParameterType::Bool},
        {"GameStart", StaticStrings::GameStart_Anim_State, AnimatorParameterType::Trigger},
    };
    for (pose::Side side : kSides) {
        const platform::AnimatorController& c = stage->ControllerOf(side);
        for (const auto& p : parameters) {
            SCOPED_TRACE(std::string(pose::SideName(side)) + " " + p.name);
            const int index = c.FindParameter(p.hash);
            ASSERT_GE(index, 0) << "missing";
            EXPECT_EQ(c.parameters[static_cast<size_t>(index)].type, p.kind);
        }
    }
}

TEST_F(AnimationContentTest, BothControllersHaveEveryStateThePickersNameOnTheFirstLayer) {
    std::vector<const char*> named{StaticStrings::IsIdle_Anim_State, "Fight Idle"};
    for (const auto* list : {&kAttacks, &kVictories, &kDodges, &kHitReactions})
        named.insert(named.end(), list->begin(), list->end());
    std::set<int32_t> namedHashes;
    for (const char* n : named) namedHashes.insert(H(n));

    // What the game can ask for: every picker's output over many draws, and the dodge and hit reaction for every
    // attack height and side of the other fighter.
    std::set<int32_t> picked;
    for (int i = 0; i < 64; ++i)
        for (auto picker :
             {StaticStrings::GetSwipeUpAttack, StaticStrings::GetSwipeUpRightAttack, StaticStrings::GetSwipeRightAttack,
              StaticStrings::GetSwipeDownRightAttack, StaticStrings::GetSwipeDownAttack,
              StaticStrings::GetSwipDownLeftAttack, StaticStrings::GetSwipeLeftAttack,
              StaticStrings::GetSwipeUpLeftAttack, StaticStrings::GetGameOverAnim})
            picked.insert(picker());
    Animator& enemy = Anim(pose::Side::Agent);
    for (int32_t height : {0, StaticStrings::IsHighAttack_Anim_State, StaticStrings::IsMidAttack_Anim_State,
                           StaticStrings::IsLowAttack_Anim_State})
        for (bool right : {false, true}) {
            ClearAttackBools(enemy);
            if (height) enemy.SetBool(height, true);
            enemy.SetBool(H("IsRight"), right);
            picked.insert(StaticStrings::GetDodge(stage->Fighter(pose::Side::Agent)));
            picked.insert(StaticStrings::GetHitReaction(enemy));
        }
    ClearAttackBools(enemy);
    for (int32_t hash : picked)
        EXPECT_TRUE(namedHashes.count(hash)) << "a picker yields a state this test does not name";
    for (const auto* list : {&kAttacks, &kVictories})
        for (const char* n : *list) EXPECT_TRUE(picked.count(H(n))) << n << " is named here but no picker yields it";

    for (pose::Side side : kSides)
        for (const char* n : named)
            EXPECT_GE(stage->ControllerOf(side).FindState(0, H(n)), 0) << pose::SideName(side) << " lacks " << n;
}

// --- where the blades go ---------------------------------------------------------------------------------------

struct Intent {
    std::string bool_;             // "IsHighAttack", "IsMidAttack" or "IsLowAttack"
    std::set<std::string> region;  // the other fighter's parts the blade must cross
    bool right = true;             // the blow comes from the attacker's right
};

// What the game itself reads off an attacker that has just entered the state: the bools its behaviours write.
Intent IntentOf(Animator& a) {
    Intent i;
    i.right = a.GetBool(H("IsRight"));
    if (a.GetBool(StaticStrings::IsHighAttack_Anim_State)) {
        i.bool_ = "IsHighAttack";
        i.region = {"Head"};
    } else if (a.GetBool(StaticStrings::IsMidAttack_Anim_State)) {
        i.bool_ = "IsMidAttack";
        i.region = {"Spine", "Chest"};
    } else if (a.GetBool(StaticStrings::IsLowAttack_Anim_State)) {
        i.bool_ = "IsLowAttack";
        i.region = {"LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"};
    }
    return i;
}

const pose::PartTouch* RegionTouch(const pose::SweepSample& s, const Intent& intent) {
    for (const pose::PartTouch& p : s.other)
        if (intent.region.count(p.name)) return &p;
    return nullptr;
}

class AttackReachTest : public AnimationContentTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AttackReachTest, TheBladeCrossesItsRegionFromItsSideOnlyWhileLive) {
    const std::string state = GetParam();
    for (int weapon = 0; weapon < stage->WeaponCount(); ++weapon) {
        stage->Arm(weapon);
        for (pose::Side side : kSides) {
            SCOPED_TRACE(std::string(pose::SideName(side)) + " attacking with weapon " + std::to_string(weapon));
            const pose::Side other = pose::OtherSide(side);
            stage->Pose(other, "Fight Idle", 0);
            stage->Pose(side, state, 0);
            const Intent intent = IntentOf(Anim(side));
            ASSERT_FALSE(intent.bool_.empty()) << "entering the state sets no attack height";

            // The events that make the blade live and harmless name the height bool.
            const platform::AnimatorState& s = *stage->FindState(side, state);
            for (const platform::AnimationEvent& e : s.clip->events) {
                if (e.function == "IOnActivateWeapon" || e.function == "IOnDeactivateWeapon") {
                    EXPECT_EQ(e.stringParameter, intent.bool_) << e.function;
                }
            }
            const pose::LiveWindow window = pose::LiveWindowOf(s);
            ASSERT_TRUE(window.Has());
            ASSERT_GT(window.off, window.on);

            // The answer the other fighter can give: the dodge the game picks against this attack.
            const platform::AnimatorController& oc = stage->ControllerOf(other);
            const int dodgeIndex = oc.FindState(0, StaticStrings::GetDodge(stage->Fighter(side)));
            ASSERT_GE(dodgeIndex, 0);
            const platform::AnimatorState* dodge = &oc.layers[0].states[static_cast<size_t>(dodgeIndex)];
            float evasion = -1;
            for (const platform::AnimationEvent& e : dodge->clip->events)
                if (e.function == "IOCharacterDodge") evasion = e.time;
            ASSERT_GE(evasion, 0) << dodge->name << " never evades";
            const float answer = kHumanReactionSeconds + kFrameSeconds + evasion;

            const pose::Sweep sweep = pose::SweepState(*stage, side, state);
            // One report per fault and sweep: the first sample that shows it.
            float restsBefore = -1, ownCut = -1, firstTouch = -1;
            int run = 0, longestRun = 0;
            const pose::PartTouch* firstRegionTouch = nullptr;
            for (const pose::SweepSample& sample : sweep.samples) {
                if (sample.t < window.on) {
                    if (!sample.other.empty() && restsBefore < 0) restsBefore = sample.t;
                    continue;
                }
                if (!window.Contains(sample.t)) continue;
                if (!sample.own.empty() && ownCut < 0) ownCut = sample.t;
                if (!sample.other.empty() && firstTouch < 0) firstTouch = sample.t;
                const pose::PartTouch* hit = RegionTouch(sample, intent);
                run = hit ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
                if (hit && !firstRegionTouch) firstRegionTouch = hit;
            }
            EXPECT_LT(restsBefore, 0) << "the blade rests in the other fighter at t=" << restsBefore
                                      << ", before it goes live at " << window.on;
            EXPECT_LT(ownCut, 0) << "the live blade cuts through its own fighter at t=" << ownCut;
            if (firstTouch >= 0) {
                EXPECT_GE((firstTouch - window.on) * sweep.clipSeconds, answer)
                    << "the blade lands at t=" << firstTouch << ", before a dodge can answer its activation";
            }
            if (firstRegionTouch) {
                const float across = firstRegionTouch->nearestOnBlade.x - firstRegionTouch->centre.x;  // + = right
                EXPECT_GT(intent.right ? across : -across, 0.0f)
                    << "first meets " << firstRegionTouch->name << " from the wrong side";
            }
            // Two frames in a row: whatever the frame phase, some frame of the real game finds the blade there.
            EXPECT_GE(longestRun, 2) << "the live blade does not cross the " << intent.bool_ << " region";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAttack, AttackReachTest, ::testing::ValuesIn(kAttacks),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
