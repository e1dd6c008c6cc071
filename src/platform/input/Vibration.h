// The phone's vibration motor: short pulses on feedback the player should feel (a hit taken). The browser on a
// phone buzzes (navigator.vibrate); the desktop window and the headless programs have no motor and only count.
#pragma once

#include <cstdint>

#include "platform/core/World.h"

namespace platform {

class Vibration : public System {
public:
    explicit Vibration(World&) {}
    FramePhase Phase() const override { return FramePhase::Input; }
    void Step() override {}  // nothing runs per frame: pulses are fired as the game asks for them

    void Pulse(int milliseconds);  // one buzz of that length (clamped to 1..1000 ms); a new one replaces a running one

    int64_t pulses() const { return pulses_; }  // pulses asked for since the world began, on any host
    int lastMilliseconds() const { return lastMilliseconds_; }

private:
    int64_t pulses_ = 0;
    int lastMilliseconds_ = 0;
};

}  // namespace platform
