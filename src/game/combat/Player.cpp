/*
 * Adds the player's side of a fight to the base fighter. Init arms the fighter through SetWeapon
 * once the base has its model, and the swipes pass through the base before showing their arrow.
 * When the enemy's blade goes live, CanParry opens a window in which CheckDodgeSuccess polls
 * GetEnemyIsAttacking until the attack ends or the player's health changes. The outcome is carried
 * in dodged, which the polling itself writes.
 */
#include "game/combat/Player.h"

#include "game/combat/Bones.h"
#include "game/progression/ResourcesManager.h"
#include "game/shared/IGameManager.h"
#include "game/shared/Saturating.h"
#include "game/shared/StaticStrings.h"
#include "platform/content/Fields.h"
#include "platform/core/World.h"
#include "platform/input/Vibration.h"
#include "platform/tween/Tween.h"

namespace Torvane {

void Player::Describe(platform::TypeBuilder<Player>& t) {
    t.Field("gpTextAnimEase", &Player::gpTextAnimEase)
        .Field("gamePlayText", &Player::gamePlayText)
        .Field("gpScaleTextDur", &Player::gpScaleTextDur)
        .Range(0, 2)
        .Field("gdTextScaleEndValue", &Player::gdTextScaleEndValue);
}

void Player::Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_p,
                  const platform::AssetRef<platform::Sprite>& icon) {
    Character::Init(m, e, s, h, weapon_p, icon);
    // Must follow the base Init, because SetWeapon throws while there is no model.
    SetWeapon(weapon_p);
    gamePlayText->CrossFadeAlpha(0, 0.1f, true);
    IGameManager::Instance()->AnimateArrow(0, false);
}

void Player::SetWeapon(int32_t weapon_p) {
    // Tested before the held weapon is destroyed, so a failed call leaves the fighter armed as
    // before.
    if (!model)
        throw std::runtime_error("the player has no model to arm: the stored skin selection names no claimed skin");
    if (Torvane::Weapon* held = weapon.Get()) platform::Destroy(held->gameObject());
    platform::GameObject& spawned = IGameManager::Instance()->GetWeapon(RightHandOf(*this));
    weapon = spawned.GetComponent<Torvane::Weapon>();
    weapon->Init(*this, weapon_p);
}

// Every swipe shows the arrow, also one the base drops.
void Player::SwipeNorth(const platform::SwipeFinger& f) {
    Character::SwipeNorth(f);
    // Angles run counter-clockwise in degrees from east at 0, so north is 90 and south-east is 360
    // - 45 = 315.
    IGameManager::Instance()->AnimateArrow(90, true);
}
void Player::SwipeNorthEast(const platform::SwipeFinger& f) {
    Character::SwipeNorthEast(f);
    IGameManager::Instance()->AnimateArrow(45, true);
}
void Player::SwipeEast(const platform::SwipeFinger& f) {
    Character::SwipeEast(f);
    IGameManager::Instance()->AnimateArrow(0, true);
}
void Player::SwipeSouthEast(const platform::SwipeFinger& f) {
    Character::SwipeSouthEast(f);
    IGameManager::Instance()->AnimateArrow(315, true);
}
void Player::SwipeSouth(const platform::SwipeFinger& f) {
    Character::SwipeSouth(f);
    IGameManager::Instance()->AnimateArrow(270, true);
}
void Player::SwipeSouthWest(const platform::SwipeFinger& f) {
    Character::SwipeSouthWest(f);
    IGameManager::Instance()->AnimateArrow(225, true);
}
void Player::SwipeWest(const platform::SwipeFinger& f) {
    Character::SwipeWest(f);
    IGameManager::Instance()->AnimateArrow(180, true);
}
void Player::SwipeNorthWest(const platform::SwipeFinger& f) {
    Character::SwipeNorthWest(f);
    IGameManager::Instance()->AnimateArrow(135, true);
}

void Player::CanParry() {
    if (isCheckingDodged) {
        isCheckingDodged = false;
        StopRoutines("CheckDodgeSuccess");
    }
    inParryMode = true;
    // Both flags are cleared before the routine starts, so a dodge swiped before the blade went
    // live does not count for this window.
    dodged = false;
    swipedDodge = false;
    StartRoutine("CheckDodgeSuccess", CheckDodgeSuccess());
}

platform::Routine Player::CheckDodgeSuccess() {
    // Health at the opening of the window is the reference: any later difference means the evasion
    // failed.
    const int32_t h = health;
    co_await platform::WaitUntil([this, h] { return !GetEnemyIsAttacking(h); });
    inParryMode = false;
    if (dodged) AnimateDodgeText();
}

// Polled as a wait condition, but it also records the result. The health test comes first so that
// a hit overrides an evasion already noted: with h at 100 and health now 90, dodged falls back to
// false and the window closes. Otherwise dodged stays true once set, even if the parry ends before
// the attack does.
bool Player::GetEnemyIsAttacking(int32_t h) {
    if (h != health) {
        dodged = false;
        return false;
    }
    if (swipedDodge || anim->GetBool(StaticStrings::IsParrying_Anim_State)) dodged = true;
    return enemy->IsAttacking();
}

void Player::AnimateDodgeText() {
    platform::Text* label = gamePlayText.Get();
    // With the default duration the label grows for 0.4 s, fading in over the first 0.1 s, then
    // takes 1 s to fade out.
    platform::DOScale(gamePlayText->transform(), gdTextScaleEndValue, gpScaleTextDur)
        .SetEase(gpTextAnimEase)
        .OnStart([label] { label->CrossFadeAlpha(1, 0.1f, false); })
        .OnComplete([label] { label->CrossFadeAlpha(0, 1.0f, false); });
}

void Player::OnCollision(int32_t damage, const platform::Collision& c) {
    // A hit the player takes is felt on a phone, when the stored setting allows it.
    constexpr int kHitBuzzMilliseconds = 40;
    // Asked before the base handles the hit, so the buzz depends on the match as it stood when the
    // blade landed.
    if (MatchRunning() && IGameManager::Instance()->ResourcesManager().SettingsData().ViberateOn())
        platform::World::Current().GetSystem<platform::Vibration>().Pulse(kHitBuzzMilliseconds);
    Character::OnCollision(damage, c);
}

void Player::OnCharacterDead() { IGameManager::Instance()->OnGameOver(false); }

void Player::OnRevive() {
    // The enemy must be holding a weapon here. A power of 10 gives 20 health, whatever the player
    // had before.
    const int32_t power = enemy->Weapon()->Power();
    health = SaturatingAdd(power, power);  // twice the opponent's power, which a long-played save makes huge
    UpdateHealthUI();
    puppet->SetAlive();
    gamePlayText->CrossFadeAlpha(0, 0.1f, true);
    IGameManager::Instance()->AnimateArrow(0, false);
    Character::OnRevive();
}

}  // namespace Torvane
