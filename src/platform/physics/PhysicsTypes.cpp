// Registration of the physics components.
#include "platform/physics/PhysicsTypes.h"

#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

// Pairs each physics component type with a fixed string name, the collider base ahead of its
// shapes.
void RegisterPhysicsTypes() {
    RegisterComponent<Collider>("Collider");
    // The second type argument names the base, the type PhysicsWorld handles shapes through.
    RegisterComponent<SphereCollider, Collider>("SphereCollider");
    RegisterComponent<CapsuleCollider, Collider>("CapsuleCollider");
    RegisterComponent<BoxCollider, Collider>("BoxCollider");
    RegisterComponent<Rigidbody>("Rigidbody");
}

}  // namespace platform
