// The state pickers: attacks per swipe direction, dodges, hit reactions and victory poses.
#include "game/shared/StaticStrings.h"

#include "platform/core/Random.h"

namespace Torvane {

template <size_t N>
int32_t StaticStrings::Pick(const std::array<int32_t, N>& pool) {
    // Range has to leave out its upper bound here, so that four poses give the indices 0 to 3. A
    // pool of one entry makes the draw as well.
    return pool[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(N)))];
}

int32_t StaticStrings::GetSwipeUpAttack() { return Pick(SwipeUpAttacks); }
int32_t StaticStrings::GetSwipeUpRightAttack() { return Pick(SwipeUpRightAttacks); }
int32_t StaticStrings::GetSwipeRightAttack() { return Pick(SwipeRightAttacks); }
int32_t StaticStrings::GetSwipeDownRightAttack() { return Pick(SwipeDownRightAttacks); }
int32_t StaticStrings::GetSwipeDownAttack() { return Pick(SwipeDownAttacks); }
int32_t StaticStrings::GetSwipDownLeftAttack() { return Pick(SwipeDownLeftAttacks); }
int32_t StaticStrings::GetSwipeLeftAttack() { return Pick(SwipeLeftAttacks); }
int32_t StaticStrings::GetSwipeUpLeftAttack() { return Pick(SwipeUpLeftAttacks); }
int32_t StaticStrings::GetGameOverAnim() { return Pick(GameOverWinAnimParams); }

// The flags are asked from high to low and the first one set decides. With none set the high dodge
// is the answer, so a state hash comes back in any case.
int32_t StaticStrings::DodgeFor(const platform::Animator& anim) {
    if (anim.GetBool(IsHighAttack_Anim_State)) return DodgeHigh;
    if (anim.GetBool(IsMidAttack_Anim_State)) return DodgeMid;
    if (anim.GetBool(IsLowAttack_Anim_State)) return DodgeLow;
    return DodgeHigh;
}

// The attacker's height picks the reaction in the same order as in DodgeFor. Mid and low hits have
// a right and a left form; a high hit has one and ignores the side.
int32_t StaticStrings::GetHitReaction(const platform::Animator& anim) {
    if (anim.GetBool(IsHighAttack_Anim_State)) return HighHitReaction_Anim;
    if (anim.GetBool(IsMidAttack_Anim_State))
        return anim.GetBool(isRightParam_Anim) ? MidHitReaction_Anim : MidHitReactionL_Anim;
    if (anim.GetBool(IsLowAttack_Anim_State))
        return anim.GetBool(isRightParam_Anim) ? LowHitReaction_Anim : LowHitReactionL_Anim;
    return HighHitReaction_Anim;
}

}  // namespace Torvane
