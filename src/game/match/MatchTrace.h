// Trace hooks of one world's match for a run's output (the simulator's sfx and fx lines, the tests): the
// world owns them, so a second world in the same process never calls another's.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/World.h"

namespace platform {
class AudioSource;
}

namespace Torvane {

class MatchTrace final : public platform::System {
public:
    explicit MatchTrace(platform::World&) {}
    platform::FramePhase Phase() const override { return platform::FramePhase::Input; }
    void Step() override {}

    // After an effect plays or stops (variant -1 for a stop of all its variants); changes nothing.
    std::function<void(int32_t index, int32_t variant, bool play)> onEffect;
    // After a one-shot sound plays on `source`; changes nothing.
    std::function<void(int32_t index, int32_t variant, float pitch, platform::AudioSource& source)> onSound;
};

}  // namespace Torvane
