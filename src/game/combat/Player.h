// The player's fighter: answers swipes (and shows the swipe arrow for each), judges every parry window and
// animates the evasion message, reports a lost match when it dies, and revives with restored health.
#pragma once

#include "game/combat/Character.h"
#include "platform/tween/Ease.h"

namespace Torvane {

class Player : public Character {
public:
    static void Describe(platform::TypeBuilder<Player>& t);

    void Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_p,
              const platform::AssetRef<platform::Sprite>& icon) override;
    void SwipeNorth(const platform::SwipeFinger& finger) override;
    void SwipeNorthEast(const platform::SwipeFinger& finger) override;
    void SwipeEast(const platform::SwipeFinger& finger) override;
    void SwipeSouthEast(const platform::SwipeFinger& finger) override;
    void SwipeSouth(const platform::SwipeFinger& finger) override;
    void SwipeSouthWest(const platform::SwipeFinger& finger) override;
    void SwipeWest(const platform::SwipeFinger& finger) override;
    void SwipeNorthWest(const platform::SwipeFinger& finger) override;
    void CanParry() override;
    void OnCollision(int32_t damage, const platform::Collision& c) override;
    void OnCharacterDead() override;
    void OnRevive() override;

    // Replaces the held weapon with a new one of the selected weapon record, bound with power weapon_p.
    void SetWeapon(int32_t weapon_p);

    bool Dodged() const { return dodged; }
    bool InParryMode() const { return inParryMode; }

private:
    platform::Routine CheckDodgeSuccess();
    bool GetEnemyIsAttacking(int32_t h);
    void AnimateDodgeText();

    platform::Ease gpTextAnimEase = platform::Ease::OutBack;
    platform::Ref<platform::Text> gamePlayText;
    float gpScaleTextDur = 0.4f;
    float gdTextScaleEndValue = 1.0f;
    bool dodged = false;
    bool isCheckingDodged = false;
    bool inParryMode = false;
};

}  // namespace Torvane
