// Player and Agent set-up.
#include "game/combat/Agent.h"
#include "game/combat/Bones.h"
#include "game/combat/Player.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "platform/content/Fields.h"
#include "platform/core/World.h"

namespace Torvane {

void Player::Describe(platform::TypeBuilder<Player>&) {}

void Player::Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_p,
                  const platform::AssetRef<platform::Sprite>& icon) {
    // The base call comes first because SetWeapon throws while the fighter has no model.
    Character::Init(m, e, s, h, weapon_p, icon);
    SetWeapon(weapon_p);
}

void Player::SetWeapon(int32_t weapon_p) {
    if (!model)
        throw std::runtime_error("the player has no model to arm: the stored skin selection names no claimed skin");
    // Nothing is held on the first call; later calls remove the old weapon's object before another
    // is spawned. The model check comes earlier, so when it throws, the held weapon is still in
    // place.
    if (Torvane::Weapon* held = weapon.Get()) platform::Destroy(held->gameObject());
    platform::GameObject& spawned = GameManager::instance->GetWeapon(RightHandOf(*model));
    weapon = spawned.GetComponent<Torvane::Weapon>();
    weapon->Init(*this, weapon_p);
}

void Agent::Describe(platform::TypeBuilder<Agent>&) {}

void Agent::Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_i, int32_t weapon_p,
                 const platform::AssetRef<platform::Sprite>& icon) {
    Character::Init(m, e, s, h, weapon_p, icon);
    // weapon_i picks which weapon is spawned, while weapon_p sets only its power. The hand is
    // looked up on the model, so this has to follow the base call.
    platform::GameObject& spawned = GameManager::instance->GetWeapon(RightHandOf(*model), weapon_i);
    weapon = spawned.GetComponent<Torvane::Weapon>();
    weapon->Init(*this, weapon_p);
}

}  // namespace Torvane
