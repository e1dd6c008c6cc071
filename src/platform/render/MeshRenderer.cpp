#include "platform/render/MeshRenderer.h"

#include "platform/content/Fields.h"

namespace platform {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh).Field("tint", &MeshRenderer::tint).Field("castShadow", &MeshRenderer::castShadow);
}

void RegisterMeshRendererTypes() { RegisterComponent<MeshRenderer>("MeshRenderer"); }

}  // namespace platform
