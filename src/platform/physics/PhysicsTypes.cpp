// Registration of the physics and ragdoll components.
#include "platform/physics/PhysicsTypes.h"

#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"

namespace platform {

void RegisterPhysicsTypes() {
    RegisterComponent<Collider>("Collider");
    RegisterComponent<SphereCollider, Collider>("SphereCollider");
    RegisterComponent<CapsuleCollider, Collider>("CapsuleCollider");
    RegisterComponent<BoxCollider, Collider>("BoxCollider");
    RegisterComponent<Rigidbody>("Rigidbody");
    RegisterEnum<Puppet::Mode>("PuppetMode", {{"Active", static_cast<int>(Puppet::Mode::Active)},
                                               {"Disabled", static_cast<int>(Puppet::Mode::Disabled)}});
    RegisterComponent<Puppet>("Puppet");
}

}  // namespace platform
