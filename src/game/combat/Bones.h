// Bone lookups on fighter and preview models.
#pragma once

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace Torvane {

class Character;

// The right-hand bone of the fighter's animator (humanoid rig); throws when it has none.
platform::Transform& RightHandOf(const Character& fighter);
// The right-hand bone of the animator on a model's root (the shop's preview models); throws when it has none.
platform::Transform& RightHandOf(platform::GameObject& model);

}  // namespace Torvane
