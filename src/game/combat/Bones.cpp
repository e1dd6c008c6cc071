#include "game/combat/Bones.h"

#include <stdexcept>

#include "platform/core/GameObject.h"

namespace Torvane {
namespace {

platform::Transform* FindByName(platform::Transform& t, std::string_view name) {
    if (t.gameObject().name() == name) return &t;
    for (platform::Transform* child : t.children())
        if (platform::Transform* found = FindByName(*child, name)) return found;
    return nullptr;
}

}  // namespace

platform::Transform& RightHandOf(platform::GameObject& model) {
    if (platform::Transform* hand = FindByName(model.transform(), "RightHand")) return *hand;
    throw std::runtime_error("the model '" + model.name() + "' has no right-hand bone");
}

}  // namespace Torvane
