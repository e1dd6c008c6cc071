// Writes a random integer from 0 to maxInt - 1 to an animator parameter when its state is entered.
#pragma once

#include <string>

#include "platform/animation/Animator.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/core/Random.h"

namespace Torvane {

class RandomIntAnim : public platform::StateMachineBehaviour {
public:
    static void Describe(platform::TypeBuilder<RandomIntAnim>& t) {
        t.Field("param", &RandomIntAnim::param).Field("maxInt", &RandomIntAnim::maxInt);
    }
    void OnStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo&, int) override {
        animator.SetInteger(param, platform::Random::Range(0, maxInt));
    }

    std::string param;
    int maxInt = 1;
};

}  // namespace Torvane
