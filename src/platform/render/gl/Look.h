// The look of the world: one warm sun, a cool sky and distance fog into the horizon. Shared by the passes and
// the uniform block each view fills.
#pragma once

#include "platform/core/Math.h"

namespace platform::gl {

inline const Vector3 kLightDir = Vector3{-0.55f, -1.0f, 0.45f}.Normalized();  // where the light travels
inline constexpr Vector3 kLightColor{1.0f, 0.95f, 0.88f};
inline constexpr Vector3 kSkyAmbient{0.36f, 0.42f, 0.50f};
inline constexpr Vector3 kGroundAmbient{0.24f, 0.21f, 0.18f};
inline constexpr Vector3 kZenith{0.20f, 0.42f, 0.55f};
inline constexpr Vector3 kHorizon{0.80f, 0.84f, 0.80f};
inline constexpr Vector3 kGroundFar{0.50f, 0.46f, 0.40f};
inline constexpr float kFogStart = 14.0f, kFogEnd = 45.0f;  // metres from the eye

}  // namespace platform::gl
