// The sky and the sun a level is seen under: the sky's gradient, the sun's direction and colour, the ambient
// light from above and below and the distance fog. A level's environment carries a SkyLight; the renderer
// takes the first active one it finds, and SkyLook's defaults (a clear midday) where there is none.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

template <class T>
class TypeBuilder;

struct SkyLook {
    Color zenith{0.20f, 0.42f, 0.55f, 1};         // the sky straight up (display colour)
    Color horizon{0.80f, 0.84f, 0.80f, 1};        // the sky at the horizon, and the fog's colour
    Color groundFar{0.50f, 0.46f, 0.40f, 1};      // below the horizon, past the fog
    Vector3 sunDirection{-0.55f, -1.0f, 0.45f};   // where the sunlight travels (any length)
    Color sunColor{1.0f, 0.95f, 0.88f, 1};        // linear light
    Color skyAmbient{0.36f, 0.42f, 0.50f, 1};     // linear light from above
    Color groundAmbient{0.24f, 0.21f, 0.18f, 1};  // linear light from below
    float fogStart = 14, fogEnd = 45;             // metres from the eye

    // The sun's direction as a unit vector; straight down for a zero one.
    Vector3 SunTravel() const { return sunDirection.Length() > 1e-6f ? sunDirection.Normalized() : Vector3{0, -1, 0}; }
};

class SkyLight : public Component, public SkyLook {
public:
    static void Describe(TypeBuilder<SkyLight>& t);
};

void RegisterSkyLightTypes();

}  // namespace platform
