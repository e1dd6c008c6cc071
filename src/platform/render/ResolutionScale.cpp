// The frame-time controller of the scene's resolution.
#include "platform/render/ResolutionScale.h"

#include <algorithm>

namespace platform {
namespace {

constexpr float kDown = 0.85f;  // a step down: about 28 % fewer pixels
constexpr float kUp = 1.1f;     // a step up: about 21 % more
// Frame times within this share above the target still count as at the target: a display's refresh jitters.
constexpr double kSlack = 1.12;

}  // namespace

ResolutionScale::ResolutionScale(Options options)
    : o_(options), scale_(options.max), sinceDown_(options.holdAfterDown) {}

bool ResolutionScale::AddFrame(double seconds) {
    const float before = scale_;
    const bool onTime = seconds <= o_.targetSeconds * kSlack;
    goodFrames_ = onTime ? goodFrames_ + 1 : 0;
    ++sinceDown_;
    ++frames_;
    if (!onTime) ++late_;
    if (frames_ >= o_.window) {
        // Most of the window late, not its mean: one long frame (a picture built, a file arriving) is no trend.
        const bool slow = late_ * 2 > frames_;
        frames_ = 0;
        late_ = 0;
        if (slow && scale_ > o_.min) {
            scale_ = std::max(o_.min, scale_ * kDown);
            sinceDown_ = 0;
        }
    }
    // Up only long after the last step down: a scale that has just dropped frames would drop them again, and
    // trying it often would drop frames every time. The load that made it fail may have gone by then.
    if (goodFrames_ >= o_.patience && scale_ < o_.max && sinceDown_ >= o_.holdAfterDown) {
        scale_ = std::min(o_.max, scale_ * kUp);
        goodFrames_ = 0;
    }
    if (scale_ != before) {
        frames_ = 0;  // the window starts again with frames of the new scale
        late_ = 0;
        return true;
    }
    return false;
}

}  // namespace platform
