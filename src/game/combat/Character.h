// The fighter base: model, weapon, health and power with their bars, voice, attacks, dodge, hits, death and
// revival. Player and Agent derive from it; nothing here runs each frame on its own: every action answers a
// swipe, an animation event or behaviour, a weapon contact or the match controller.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/combat/IRecieveCharacterAnimEvents.h"
#include "game/combat/Weapon.h"
#include "game/shared/Enums.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/input/Swipe.h"
#include "platform/physics/Collision.h"
#include "platform/ragdoll/Puppet.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"

namespace platform {
template <class T>
class TypeBuilder;
class GameObject;
}  // namespace platform

namespace Torvane {

// The last hit a fighter took: where it touched and which body part.
struct HitInfo {
    platform::Ref<platform::Transform> transform;  // the body part the blade touched
    std::vector<platform::ContactPoint> contacts;
};

class Character : public platform::Component, public IRecieveCharacterAnimEvents {
public:
    static void Describe(platform::TypeBuilder<Character>& t);

    // Binds the component to a newly instantiated model.
    virtual void Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_p,
                      const platform::AssetRef<platform::Sprite>& icon);
    virtual void SwipeNorth(const platform::SwipeFinger& finger);
    virtual void SwipeNorthEast(const platform::SwipeFinger& finger);
    virtual void SwipeEast(const platform::SwipeFinger& finger);
    virtual void SwipeSouthEast(const platform::SwipeFinger& finger);
    virtual void SwipeSouth(const platform::SwipeFinger& finger);
    virtual void SwipeSouthWest(const platform::SwipeFinger& finger);
    virtual void SwipeWest(const platform::SwipeFinger& finger);  // the dodge
    virtual void SwipeNorthWest(const platform::SwipeFinger& finger);
    virtual void OnGamestart();
    void IOnActivateWeapon() override;
    void IOnDeactivateWeapon() override;
    void IOCharacterDodge() override;
    virtual void CanParry() = 0;  // the enemy's weapon has just gone live
    virtual void OnCollision(int32_t damage, const platform::Collision& c);
    virtual void OnCharacterDead() = 0;
    virtual void OnCharacterWin();
    virtual void OnRevive();

    // Ends the fighter's attack where it stands: the blade goes off, and an activation that the cut attack's
    // clip still fires while the animator fades away from it is refused until the next attack starts. Every
    // cross-fade that takes a fighter out of an attack (a hit, a dodge, the end of the match, a revive) cuts.
    void CutAttack();

    void UpdateHealthUI();
    void UpdateHealthUI(int32_t h);
    void UpdatePowerUI(int32_t p);
    void OnDisable() override;

    platform::Puppet* Puppet() const { return puppet.Get(); }
    platform::GameObject* Model() const { return model.Get(); }
    platform::Animator* Anim() const { return anim.Get(); }
    float AnimCrossFadeTime() const { return animCrossFadeTime; }
    Torvane::Weapon* Weapon() const { return weapon.Get(); }
    bool PlayerDead() const { return playerDead; }
    platform::AudioSource* SfxSource() const { return sfxSource.Get(); }
    platform::Slider* PowerSlider() const { return powerSlider.Get(); }
    bool IsAttacking() const;      // any of the three attack-height bools on this fighter's animator
    bool IsAttackingFull() const;  // the animator's "IsAttacking" bool
    int32_t Health() const { return health; }
    platform::Text* HealthLabel() const { return healthText.Get(); }  // for inspection tools
    platform::Text* PowerLabel() const { return powerText.Get(); }

    // Called after each hit that cost this fighter health, with the damage and the world point where the blade
    // touched; the match UI's damage numbers listen. Nothing of the fight reads it.
    std::function<void(int32_t damage, platform::Vector3 point)> onDamaged;

protected:
    platform::Routine AwaitDie();
    float VoicePitch() const;  // a random pitch in the range of the fighter's sex
    bool MatchRunning() const;
    void Attack(int32_t (*picker)());  // the attack swipes' shared guard and standard cross-fade

    platform::Ref<platform::Puppet> puppet;
    platform::Ref<platform::GameObject> model;
    platform::Ref<platform::Animator> anim;
    float animCrossFadeTime = 0.05f;
    platform::Ref<Character> enemy;
    platform::Ref<Torvane::Weapon> weapon;
    platform::Vector2 pitchRange{0.7f, 1.0f};
    Torvane::Sex sex = Torvane::Sex::male;
    platform::Vector2 male_voice_pitchRange{0.8f, 1.0f};
    platform::Vector2 female_voice_pitchRange{1.5f, 1.8f};
    int32_t health = 100;
    int32_t power = 10;
    bool playerDead = false;
    platform::Ref<platform::AudioSource> sfxSource;
    platform::Ref<platform::AudioSource> bladeSfxSource;  // the blade's swoosh and clash, apart from the voice
    HitInfo hitInfo;
    platform::Ref<platform::Text> healthText;
    platform::Ref<platform::Text> powerText;
    platform::Ref<platform::Slider> healthSlider;
    platform::Ref<platform::Slider> powerSlider;
    platform::Ref<platform::Image> IconImg;
    bool swipedDodge = false;
    bool attackCut = false;  // since the last cut, no attack has started: activations are refused
};

}  // namespace Torvane
