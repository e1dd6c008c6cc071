// The computer's fighter: no loop of its own. Its animator's behaviours ask it to attack; it dodges half of the
// player's live attacks, and reports a won match when it dies.
#pragma once

#include "game/combat/Character.h"

namespace Torvane {

class Agent : public Character {
public:
    static void Describe(platform::TypeBuilder<Agent>& t);

    // Not an override: the opponent also gets the index of the weapon its level drew.
    void Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_i, int32_t weapon_p,
              const platform::AssetRef<platform::Sprite>& icon);
    void OnGamestart() override;
    void OnGameEnd() {}
    void CanAttack_AnimEvent();  // the attack decision, asked by the animator's AnimSendEvent behaviours
    void CanParry() override;
    void OnCollision(int32_t damage, const platform::Collision& c) override;
    void OnCharacterDead() override;

private:
    using Character::Init;  // the base form alone would leave the opponent unarmed: only the one above is offered
    platform::SwipeFinger emptyFingerData;
    [[maybe_unused]] bool parrying = false;  // kept as authored data; nothing in the game reads or writes it
};

}  // namespace Torvane
