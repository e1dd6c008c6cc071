// Bone lookups on a fighter or preview model.
#pragma once

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace Torvane {

// The right-hand bone of the model's humanoid rig; throws when the model has none.
platform::Transform& RightHandOf(platform::GameObject& model);

}  // namespace Torvane
