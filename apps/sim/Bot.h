// Bots that play the player's side in torvane-sim: idle never swipes; basic fights like a quick human.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Random.h"

namespace sim {

class Bot {
public:
    virtual ~Bot() = default;
    // Called before every frame step while a match runs; may swipe or press UI controls.
    virtual void Tick() = 0;
    // Whether the bot takes the scene's one revive after a loss.
    virtual bool TakesRevive() const = 0;
};

// nullptr for an unknown name.
std::unique_ptr<Bot> MakeBot(const std::string& name, uint64_t seed);

}  // namespace sim
