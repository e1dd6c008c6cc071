/*
 * Describe lists the fields content may set, and the glow works without any per-frame update:
 * Flash only stores its colour, start and length, and FlashAt works out the rest from the time it
 * is given.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/content/Fields.h"
#include "platform/core/Time.h"

namespace platform {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh)
        .Field("tint", &MeshRenderer::tint)
        .Field("castShadow", &MeshRenderer::castShadow)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
}

void MeshRenderer::Flash(Color glow, float seconds) {
    flashGlow_ = glow;
    flashStart_ = Time::time();
    flashSeconds_ = seconds;
}

Color MeshRenderer::FlashAt(double now) const {
    // Catches both "no flash yet" and a zero length, before the division below.
    if (flashSeconds_ <= 0) return {0, 0, 0, 0};
    const double t = (now - flashStart_) / flashSeconds_;
    if (t < 0 || t >= 1) return {0, 0, 0, 0};
    const float left = static_cast<float>(1 - t);
    // Half way through a flash of alpha 0.8, left is 0.5 and strength 0.8 * 0.25 = 0.2.
    const float strength = flashGlow_.a * left * left;  // quick to fade, so the hit reads as a moment
    return {flashGlow_.r * strength, flashGlow_.g * strength, flashGlow_.b * strength, strength};
}

void RegisterMeshRendererTypes() { RegisterComponent<MeshRenderer>("MeshRenderer"); }

}  // namespace platform
