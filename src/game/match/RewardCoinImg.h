// One reward coin of the game-over screen: bursts out, then flies into the coin display.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"

namespace platform {
template <class T>
class TypeBuilder;
class Transform;
}  // namespace platform

namespace Torvane {

class RewardCoinImg : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<RewardCoinImg>& t);
    void AnimateCoin(const std::vector<float>& angles, platform::Vector2 radiusRange, float duration,
                     platform::Ease ease, float delay, platform::Transform& endPos);
    platform::Transform& Rect() const;

private:
    platform::Ref<platform::Transform> rect;  // the coin image's rectangle, moved by the animation
};

}  // namespace Torvane
