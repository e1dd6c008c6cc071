// Ease curves of tweens: each maps the linear progress 0..1 to the eased progress, 0 to 0 and 1 to 1.
#pragma once

namespace platform {

// Authored by name in content (the enumeration "Ease"). The common engines' curves.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the default of every tween
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,   // pulls back below 0 first
    OutBack,  // overshoots past 1, then settles; overshoot kBackOvershoot
    InOutBack,
    InSine,
    OutSine,
    InOutSine,
    OutBounce,
    OutElastic,
};

inline constexpr float kBackOvershoot = 1.70158f;  // the back eases' overshoot constant

// The eased progress at linear progress t (clamped to 0..1). Back and elastic curves leave 0..1 in between.
float EaseAt(Ease ease, float t);

}  // namespace platform
