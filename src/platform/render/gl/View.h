// One camera's view of the world as the passes need it, and the uniform block it fills.
#pragma once

#include "platform/render/gl/Buffers.h"
#include "platform/render/gl/Look.h"

namespace platform::gl {

struct View {
    Vector3 eye{};
    Quaternion rotation{};
    float fovDegrees = 50;  // vertical
    float aspect = 1;
    Mat4 viewProj;
    Mat4 lightViewProj;     // the shadow pass's fit for this view
    float shadowTexel = 0;  // one shadow-map texel in texture units
    // The look, the level's unless a view sets its own (an icon has a light of its own and no fog or shadow).
    Look look = Look::Of(SkyLook{});
    bool shadows = true;

    FrameBlock Block() const {
        FrameBlock b{};
        b.viewProj = viewProj;
        b.lightViewProj = lightViewProj;
        auto put = [](float* out, Vector3 v) { out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 0; };
        put(b.lightDir, look.lightDir);
        put(b.lightColor, look.lightColor);
        put(b.skyAmbient, look.skyAmbient);
        put(b.groundAmbient, look.groundAmbient);
        put(b.cameraPos, eye);
        put(b.fogColor, look.horizon);
        b.fogShadow[0] = look.fogStart;
        b.fogShadow[1] = look.fogEnd;
        b.fogShadow[2] = shadowTexel;
        b.fogShadow[3] = shadows ? 1.0f : 0.0f;
        return b;
    }
};

}  // namespace platform::gl
