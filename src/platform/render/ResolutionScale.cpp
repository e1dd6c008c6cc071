// The frame-time controller of the scene's resolution.
#include "platform/render/ResolutionScale.h"

#include <algorithm>
#include <cmath>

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
    window_.push_back(seconds);
    windowTime_ += seconds;
    if (!onTime) ++late_;
    const int frames = static_cast<int>(window_.size());
    if (frames >= o_.window || (frames >= o_.minWindow && windowTime_ >= o_.windowSeconds)) {
        // Most of the window late, not its mean: one long frame (a picture built, a file arriving) is no trend.
        const bool slow = late_ * 2 > frames;
        if (slow && scale_ > o_.min) {
            // The work grows with the pixels, the square of the scale: the step that brings the median frame's
            // work to the target, and at least the usual one. A frame shown at a display refresh took at least
            // one refresh less than its time: the work is reckoned that short, so a frame of two refreshes gets
            // the usual step and a start at a few frames a second drops at once.
            std::nth_element(window_.begin(), window_.begin() + frames / 2, window_.end());
            const double median = window_[static_cast<size_t>(frames / 2)];
            const double work = std::max(o_.targetSeconds, median - o_.targetSeconds);
            const float needed = static_cast<float>(std::sqrt(o_.targetSeconds * kSlack / work));
            scale_ = std::max(o_.min, scale_ * std::min(kDown, needed));
            sinceDown_ = 0;
        }
        window_.clear();
        windowTime_ = 0;
        late_ = 0;
    }
    // Up only long after the last step down: a scale that has just dropped frames would drop them again, and
    // trying it often would drop frames every time. The load that made it fail may have gone by then.
    if (goodFrames_ >= o_.patience && scale_ < o_.max && sinceDown_ >= o_.holdAfterDown) {
        scale_ = std::min(o_.max, scale_ * kUp);
        goodFrames_ = 0;
    }
    if (scale_ != before) {
        window_.clear();  // the window starts again with frames of the new scale
        windowTime_ = 0;
        late_ = 0;
        return true;
    }
    return false;
}

}  // namespace platform
