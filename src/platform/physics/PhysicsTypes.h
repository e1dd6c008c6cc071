// Registration of the physics components with the type registry, so content can name them.
#pragma once

namespace platform {

// Registers Collider (abstract), SphereCollider, CapsuleCollider, BoxCollider and Rigidbody. Idempotent.
void RegisterPhysicsTypes();

}  // namespace platform
