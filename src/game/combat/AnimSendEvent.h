// The opponent's attack rhythm: one attack request at a random moment of the state, and by chance another
// when the state ends. Acts only on the opponent's animator.
#pragma once

#include "platform/animation/StateMachineBehaviour.h"
#include "platform/core/Math.h"

namespace Torvane {

class AnimSendEvent : public platform::StateMachineBehaviour {
public:
    static void Describe(platform::TypeBuilder<AnimSendEvent>& t);
    void OnStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(platform::Animator& animator, const platform::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& state, int layer) override;

    bool sendEventOnUpdate = false;
    platform::Vector2 sendEventTimeRange{0, 0};  // normalized times, both ends included
    bool sendEventOnExit = false;
    platform::Vector2Int comboProbability{0, 2};  // x included, y excluded; a draw of 1 chains an attack
    float randValue = 0;                          // run-time: this visit's moment
    int r = 0;                                    // run-time: the last exit draw
    bool hasSent = false;                         // run-time: this visit's update request went out

private:
    static bool IsOpponents(const platform::Animator& animator);
};

}  // namespace Torvane
