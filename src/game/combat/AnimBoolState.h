// Writes an animator bool on a state's entry or once its normalized time passes a threshold, optionally resets
// it on exit, tells the fighter by operation name on entry, and writes the attack side.
#pragma once

#include <string>

#include "platform/animation/StateMachineBehaviour.h"

namespace Torvane {

class AnimBoolState : public platform::StateMachineBehaviour {
public:
    static void Describe(platform::TypeBuilder<AnimBoolState>& t);
    void OnStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(platform::Animator& animator, const platform::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& state, int layer) override;

    std::string param;
    bool value = false;
    bool setOnTime = false;
    bool reset = false;
    float time = 0.25f;
    bool sendEvent = false;
    std::string _event;
    bool setHitDirection = true;
    std::string dirParam = "IsRight";
    bool IsRight = true;
    bool hasSent = false;  // run-time: the threshold has passed during this visit
};

}  // namespace Torvane
