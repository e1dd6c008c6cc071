// Registration of the physics and ragdoll components with the type registry, so content can name them.
#pragma once

namespace platform {

// Registers Collider (abstract), SphereCollider, CapsuleCollider, BoxCollider, Rigidbody, Puppet and the
// PuppetMode enumeration. Idempotent.
void RegisterPhysicsTypes();

}  // namespace platform
