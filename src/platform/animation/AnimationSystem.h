// The animation system: steps every enabled animator on an active object once per frame, in the animation
// phase, with the frame's scaled delta time, in the order the animators were first enabled.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace platform {

class Animator;

class AnimationSystem final : public System {
public:
    explicit AnimationSystem(World& world);
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    FramePhase Phase() const override { return FramePhase::Animation; }
    void Step() override;  // a steady frame allocates nothing here

    // Animators enrol when enabled and leave when disabled or destroyed; both are safe during a step (an
    // animator enrolled during a step first steps in the next frame).
    void Add(Animator& animator);
    void Remove(Animator& animator);
    int Count() const;  // enrolled animators

    // Trace hooks of this world's animators for a run's output; empty by default, and calling them changes
    // nothing. Another world's animators never call them.
    // onCrossFade: when a cross-fade to a known state is requested, with the state's name.
    std::function<void(Animator&, const std::string& stateName)> onCrossFade;
    // onEvent: when a clip event fires, before it is delivered.
    std::function<void(Animator&, const std::string& function, const std::string& arg)> onEvent;

private:
    void Insert(Animator& animator);

    World& world_;
    std::vector<Animator*> animators_;  // by first-enable order; nullptr for one removed during a step
    std::vector<Animator*> pending_;    // enrolled during a step
    uint64_t nextOrder_ = 1;
    bool stepping_ = false;
    bool holes_ = false;
};

}  // namespace platform
