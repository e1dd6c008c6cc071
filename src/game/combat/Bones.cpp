/*
 * Finds the right-hand bone for a fighter through its bound animator and for a bare model through
 * the animator on its root. Both go through one helper, which throws an error naming the owner, so
 * callers get a reference and need no null check.
 */
#include "game/combat/Bones.h"

#include <stdexcept>

#include "game/combat/Character.h"
#include "platform/animation/Animator.h"

namespace Torvane {
namespace {

platform::Transform& RightHandOf(const platform::Animator* animator, const std::string& owner) {
    if (!animator) throw std::runtime_error("'" + owner + "' has no animator");
    platform::Transform* hand = animator->GetBoneTransform(platform::HumanBodyBones::RightHand);
    if (!hand) throw std::runtime_error("the animator of '" + owner + "' has no right-hand bone");
    return *hand;
}

}  // namespace

platform::Transform& RightHandOf(const Character& fighter) { return RightHandOf(fighter.Anim(), fighter.name()); }

platform::Transform& RightHandOf(platform::GameObject& model) {
    return RightHandOf(model.GetComponent<platform::Animator>(), model.name());
}

}  // namespace Torvane
