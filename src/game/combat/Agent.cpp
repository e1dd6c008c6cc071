/*
 * Turns requests from animations and from the player's attacks into the opponent's moves.
 * CanAttack_AnimEvent picks one of seven attack swipes, CanParry may answer a live blade with the
 * dodge swipe, and both end in the swipe handlers of Character, which still apply their own
 * guards. Init has to run first, as it supplies the animator, the enemy and the weapon those
 * handlers use.
 */
#include "game/combat/Agent.h"

#include "game/combat/Bones.h"
#include "game/shared/IGameManager.h"
#include "platform/content/Fields.h"
#include "platform/core/Random.h"
#include "platform/fx/BladeTrail.h"

namespace Torvane {

void Agent::Describe(platform::TypeBuilder<Agent>& t) {
    t.Operation("CanAttack_AnimEvent", &Agent::CanAttack_AnimEvent);
}

void Agent::Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_i, int32_t weapon_p,
                 const platform::AssetRef<platform::Sprite>& icon) {
    // The base goes first because RightHandOf looks up the hand through the fighter's animator,
    // which Character::Init finds.
    Character::Init(m, e, s, h, weapon_p, icon);
    platform::GameObject& spawned = IGameManager::Instance()->GetWeapon(RightHandOf(*this), weapon_i);
    weapon = spawned.GetComponent<Torvane::Weapon>();
    weapon->Init(*this, weapon_p);
    // The opponent's blade glints as it turns live, so the player sees the attack coming.
    if (auto* trail = spawned.GetComponent<platform::BladeTrail>()) trail->glint = true;
}

void Agent::OnGamestart() { Character::OnGamestart(); }

void Agent::CanAttack_AnimEvent() {
    // playerDead turns true at the killing hit, 0.15 seconds before AwaitDie reports the death, so
    // the two death tests cover the gap in which the match is not yet over.
    if (IGameManager::Instance()->GameOver() || playerDead || enemy->PlayerDead()) return;
    // The upper end is excluded, so the draw is 0 to 6 and each direction has one chance in seven;
    // 6 falls to the default. West is left out because it is the dodge.
    switch (platform::Random::Range(0, 7)) {
        case 0:
            SwipeNorth(emptyFingerData);
            break;
        case 1:
            SwipeNorthEast(emptyFingerData);
            break;
        case 2:
            SwipeEast(emptyFingerData);
            break;
        case 3:
            SwipeSouthEast(emptyFingerData);
            break;
        case 4:
            SwipeSouth(emptyFingerData);
            break;
        case 5:
            SwipeSouthWest(emptyFingerData);
            break;
        default:
            SwipeNorthWest(emptyFingerData);
            break;
    }
}

void Agent::CanParry() {
    // The draw is 0 or 1, hence a dodge in half of the calls.
    if (platform::Random::Range(0, 2) == 0) SwipeWest(emptyFingerData);
}

void Agent::OnCollision(int32_t damage, const platform::Collision& c) { Character::OnCollision(damage, c); }

void Agent::OnCharacterDead() { IGameManager::Instance()->OnGameOver(true); }

}  // namespace Torvane
