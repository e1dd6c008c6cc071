// The computer's fighter: armed from its level's weapon range, attacks when its animator asks, dodges half of
// the player's live attacks, and reports a won match when it dies.
#pragma once

#include "game/combat/Character.h"

namespace Torvane {

class Agent : public Character {
public:
    static void Describe(platform::TypeBuilder<Agent>& t);

    void Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_i, int32_t weapon_p,
              const platform::AssetRef<platform::Sprite>& icon);
};

}  // namespace Torvane
