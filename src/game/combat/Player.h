// The player's fighter: answers swipes, judges the parry window, shows the evasion message, revives.
#pragma once

#include "game/combat/Character.h"

namespace Torvane {

class Player : public Character {
public:
    static void Describe(platform::TypeBuilder<Player>& t);

    void Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_p,
              const platform::AssetRef<platform::Sprite>& icon) override;
    // Replaces the held weapon with a new one of the selected weapon record, bound with power weapon_p.
    void SetWeapon(int32_t weapon_p);
};

}  // namespace Torvane
