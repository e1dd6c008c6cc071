// Registration of the ragdoll's components with the type registry, so content can name them.
#pragma once

namespace platform {

// Registers Puppet and the PuppetMode enumeration. Idempotent.
void RegisterRagdollTypes();

}  // namespace platform
