// Writes an animator bool when its state is left.
#pragma once

#include <string>

#include "platform/animation/Animator.h"
#include "platform/animation/StateMachineBehaviour.h"

namespace Torvane {

// The write is unconditional: whatever param held before, it holds value once the state is left.
// Nothing is remembered between visits, and entering the state changes nothing.
class AnimSetBoolOnExit : public platform::StateMachineBehaviour {
public:
    static void Describe(platform::TypeBuilder<AnimSetBoolOnExit>& t) {
        t.Field("param", &AnimSetBoolOnExit::param).Field("value", &AnimSetBoolOnExit::value);
    }
    void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo&, int) override {
        animator.SetBool(param, value);
    }

    std::string param;
    bool value = false;
};

}  // namespace Torvane
