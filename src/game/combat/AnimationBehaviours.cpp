// AnimBoolState and AnimSendEvent.
#include "game/combat/Agent.h"
#include "game/combat/AnimBoolState.h"
#include "game/combat/AnimSendEvent.h"
#include "game/combat/Character.h"
#include "game/shared/IGameManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

namespace Torvane {

// hasSent is not described, since it is run-time state that OnStateExit clears and not something
// to author.
void AnimBoolState::Describe(platform::TypeBuilder<AnimBoolState>& t) {
    t.Field("param", &AnimBoolState::param)
        .Field("value", &AnimBoolState::value)
        .Field("setOnTime", &AnimBoolState::setOnTime)
        .Field("reset", &AnimBoolState::reset)
        .Field("time", &AnimBoolState::time)
        .Field("sendEvent", &AnimBoolState::sendEvent)
        .Field("_event", &AnimBoolState::_event)
        .Field("setHitDirection", &AnimBoolState::setHitDirection)
        .Field("dirParam", &AnimBoolState::dirParam)
        .Field("IsRight", &AnimBoolState::IsRight);
}

// The order matters to the called operation: it already sees the new param when setOnTime is off,
// but dirParam still has its former value, because the attack side is written last.
void AnimBoolState::OnStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo&, int) {
    if (!setOnTime) animator.SetBool(param, value);
    if (sendEvent) {
        Character* fighter = animator.gameObject().GetComponentInParent<Character>();
        if (!fighter) {
            platform::Log::Error("AnimBoolState: no fighter owns the animator on '" + animator.name() +
                                 "' to receive '" + _event + "'");
        } else if (!animator.gameObject().world().CallOperation(*fighter, _event)) {
            // A wrong name in the authored data is logged and nothing more; the rest of the entry
            // still runs.
            platform::Log::Error("AnimBoolState: the fighter '" + fighter->name() + "' has no operation named '" +
                                 _event + "'");
        }
    }
    if (setHitDirection) animator.SetBool(dirParam, IsRight);
}

void AnimBoolState::OnStateUpdate(platform::Animator& animator, const platform::AnimatorStateInfo& state, int) {
    // The test is strict: with time at 0.25, an update at exactly 0.25 writes nothing and one at
    // 0.27 does. If the state is left before the threshold, a setOnTime value is not written
    // during that visit.
    if (state.normalizedTime > time) {
        if (setOnTime && !hasSent) animator.SetBool(param, value);
        hasSent = true;
    }
}

void AnimBoolState::OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo&, int) {
    // Reset writes the opposite of value, not what the bool held before entry. It does so even
    // when the threshold was never reached.
    if (reset) animator.SetBool(param, !value);
    hasSent = false;
}

void AnimSendEvent::Describe(platform::TypeBuilder<AnimSendEvent>& t) {
    t.Field("sendEventOnUpdate", &AnimSendEvent::sendEventOnUpdate)
        .Field("sendEventTimeRange", &AnimSendEvent::sendEventTimeRange)
        .Field("sendEventOnExit", &AnimSendEvent::sendEventOnExit)
        .Field("comboProbability", &AnimSendEvent::comboProbability);
}

// Compares animators by address, so the same behaviour on the player's animator does nothing.
// Without a game manager the answer is false as well, which is why the callers may use the
// instance unchecked afterwards.
bool AnimSendEvent::IsOpponents(const platform::Animator& animator) {
    const IGameManager* gm = IGameManager::Instance().Get();
    return gm && gm->Agent().Anim() == &animator;
}

void AnimSendEvent::OnStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo&, int) {
    if (!IsOpponents(animator)) return;
    // A new moment is drawn on each entry. With a range of 0.2 to 0.6 and a draw of 0.35, the
    // first update at or past 0.35 asks for the attack; a state that ends sooner asks for none.
    randValue = platform::Random::Range(sendEventTimeRange.x, sendEventTimeRange.y);
}

void AnimSendEvent::OnStateUpdate(platform::Animator& animator, const platform::AnimatorStateInfo& state, int) {
    if (!IsOpponents(animator)) return;
    if (sendEventOnUpdate && !hasSent && state.normalizedTime >= randValue) {
        // Marked before the request and whatever comes of it: a request the fighter refuses is not
        // repeated during this visit.
        hasSent = true;
        IGameManager::Instance()->Agent().CanAttack_AnimEvent();
    }
}

void AnimSendEvent::OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo&, int) {
    if (!IsOpponents(animator)) return;
    hasSent = false;
    if (sendEventOnExit) {
        // The default range of 0 to 2 draws 0 or 1, an even chance to chain. A range of 0 to 4
        // makes it one in four, and a range without 1 in it never chains.
        r = platform::Random::Range(comboProbability.x, comboProbability.y);
        if (r == 1) IGameManager::Instance()->Agent().CanAttack_AnimEvent();
    }
}

}  // namespace Torvane
