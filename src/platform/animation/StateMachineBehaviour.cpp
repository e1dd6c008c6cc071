// The behaviour registry and state name checks.
#include "platform/animation/StateMachineBehaviour.h"

#include "platform/animation/Animator.h"

namespace platform {

// Matches a state snapshot against a name by hash, and holds the process-wide table of behaviour
// types that registration fills and lookups by content name read.
bool AnimatorStateInfo::IsName(std::string_view stateName) const {
    if (!name) return false;
    const int32_t hash = Animator::StringToHash(stateName);
    return hash == shortNameHash || hash == fullPathHash;
}

BehaviourRegistry& BehaviourRegistry::Get() {
    static BehaviourRegistry registry;
    return registry;
}

void BehaviourRegistry::Add(std::string name, BehaviourType type) {
    types_.try_emplace(std::move(name), std::move(type));
}

const BehaviourType* BehaviourRegistry::Find(std::string_view name) const {
    // Map nodes stay put when the table grows, so a returned pointer survives later Add calls.
    auto it = types_.find(std::string(name));
    return it == types_.end() ? nullptr : &it->second;
}

}  // namespace platform
