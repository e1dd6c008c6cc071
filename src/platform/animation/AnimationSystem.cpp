// Enrolment and the per-frame step of the world's animators.
#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"

namespace platform {

// Keeps the world's enabled animators in a list sorted by first-enable order and steps them once
// per frame. While Step walks the list its size and positions stay fixed: Add puts newcomers in a
// pending list and Remove leaves a null hole. After the walk, Step clears the holes and then
// inserts the pending animators.
AnimationSystem::AnimationSystem(World& world) : world_(world) {}

void AnimationSystem::Insert(Animator& animator) {
    // The comparison reads through each pointer, so the list must hold no null entries when this
    // runs.
    auto at = std::lower_bound(animators_.begin(), animators_.end(), animator.systemOrder_,
                               [](const Animator* a, uint64_t order) { return a->systemOrder_ < order; });
    animators_.insert(at, &animator);
}

void AnimationSystem::Add(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) != animators_.end() ||
        std::find(pending_.begin(), pending_.end(), &animator) != pending_.end())
        return;
    // The number is given once and kept, so an animator enabled again returns to its old place.
    // Zero means none was given yet.
    if (animator.systemOrder_ == 0) animator.systemOrder_ = nextOrder_++;
    if (stepping_)
        pending_.push_back(&animator);
    else
        Insert(animator);
}

void AnimationSystem::Remove(Animator& animator) {
    std::erase(pending_, &animator);
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    // Erasing during a step would shift later animators under the running index and skip one.
    if (stepping_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

int AnimationSystem::Count() const {
    const auto live = std::count_if(animators_.begin(), animators_.end(), [](const Animator* a) { return a; });
    return static_cast<int>(live + static_cast<long>(pending_.size()));
}

void AnimationSystem::Step() {
    const float dt = world_.clock().deltaTime();
    stepping_ = true;
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        Animator* animator = animators_[i];
        if (!animator || animator->IsDestroying() || !animator->isActiveAndEnabled()) continue;
        world_.Guard("Animator", animator, [&] { animator->Step(dt); });
    }
    stepping_ = false;
    if (holes_) {
        // Holes go before the inserts below, because Insert dereferences the entries.
        std::erase(animators_, nullptr);
        holes_ = false;
    }
    if (!pending_.empty()) {
        for (Animator* animator : pending_) Insert(*animator);
        pending_.clear();
    }
}

}  // namespace platform
