/*
 * Describes the sky's colours, the sun, the ambient light and the fog distances as named fields,
 * and registers the component as "SkyLight". The fields are members of the SkyLook base, hence the
 * pointers to its members.
 */
#include "platform/render/SkyLight.h"

#include "platform/content/Fields.h"

namespace platform {

void SkyLight::Describe(TypeBuilder<SkyLight>& t) {
    t.Field("zenith", &SkyLook::zenith)
        .Field("horizon", &SkyLook::horizon)
        .Field("groundFar", &SkyLook::groundFar)
        .Field("sunDirection", &SkyLook::sunDirection)
        .Field("sunColor", &SkyLook::sunColor)
        .Field("skyAmbient", &SkyLook::skyAmbient)
        .Field("groundAmbient", &SkyLook::groundAmbient)
        .Field("fogStart", &SkyLook::fogStart)
        .Range(0, 1000)
        .Field("fogEnd", &SkyLook::fogEnd)
        .Range(0, 1000);
}

void RegisterSkyLightTypes() { RegisterComponent<SkyLight>("SkyLight"); }

}  // namespace platform
