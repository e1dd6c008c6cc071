// The ease curves, after the usual closed forms.
#include "platform/tween/Ease.h"

#include <cmath>

#include "platform/core/Math.h"

namespace platform {
namespace {

// Four pieces of one parabola, each shifted so that its lowest point lies at t = 0 after the
// subtraction. Neighbours meet at 1, and the low points rise from 0 to 0.75, 0.9375 and 0.984375.
// For t = 0.5 the second piece gives 7.5625 * 0.04545² + 0.75, about 0.766.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float EaseAt(Ease ease, float t) {
    t = math::Clamp01(t);
    constexpr float c1 = kBackOvershoot;
    constexpr float c2 = c1 * 1.525f;
    // c3 - c1 is 1, which makes InBack end exactly at 1; halfway it is at about -0.088.
    constexpr float c3 = c1 + 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutBack:
            // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
            if (t < 0.5f) return (4 * t * t * ((c2 + 1) * 2 * t - c2)) / 2;
            return ((2 * t - 2) * (2 * t - 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::OutElastic: {
            // The ends are returned directly because the formula misses 1 slightly: at t = 1 it
            // gives about 1.0005.
            if (t <= 0 || t >= 1) return t;
            constexpr float c4 = 2 * kPi / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
    }
    // Reached only by a value outside the enumeration, which is treated as Linear.
    return t;
}

}  // namespace platform
