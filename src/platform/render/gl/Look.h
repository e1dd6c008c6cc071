// The look of the world as the passes use it: the sun, the sky, the ambient light and the fog, taken from the
// level's SkyLight (or its defaults) for the frame. Shared by the passes and the uniform block each view fills.
#pragma once

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/render/SkyLight.h"

namespace platform::gl {

struct Look {
    Vector3 lightDir;  // unit: where the light travels
    Vector3 lightColor, skyAmbient, groundAmbient;
    Vector3 zenith, horizon, groundFar;
    float fogStart, fogEnd;  // metres from the eye

    static Look Of(const SkyLook& sky) {
        const auto rgb = [](Color c) { return Vector3{c.r, c.g, c.b}; };
        return {sky.SunTravel(),        rgb(sky.sunColor), rgb(sky.skyAmbient),
                rgb(sky.groundAmbient), rgb(sky.zenith),   rgb(sky.horizon),
                rgb(sky.groundFar),     sky.fogStart,      std::max(sky.fogEnd, sky.fogStart + 0.01f)};
    }
};

}  // namespace platform::gl
