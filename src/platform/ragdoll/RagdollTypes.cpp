// Registration of the ragdoll's components; the ragdoll sits above physics, which knows nothing of it.
#include "platform/ragdoll/RagdollTypes.h"

#include "platform/content/Fields.h"
#include "platform/ragdoll/Puppet.h"

namespace platform {

void RegisterRagdollTypes() {
    RegisterEnum<Puppet::Mode>("PuppetMode", {{"Active", static_cast<int>(Puppet::Mode::Active)},
                                              {"Disabled", static_cast<int>(Puppet::Mode::Disabled)}});
    RegisterComponent<Puppet>("Puppet");
}

}  // namespace platform
