// The fighter base: model, weapon, health and power with their bars, voice, attacks, dodge, hits, death and
// revival. Player and Agent derive from it; nothing here runs each frame on its own.
#pragma once

#include <cstdint>

#include "game/shared/Enums.h"
#include "platform/content/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "game/combat/Weapon.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"

namespace platform {
template <class T>
class TypeBuilder;
class GameObject;
}  // namespace platform

namespace Torvane {

class Character : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<Character>& t);

    // Binds the component to a newly instantiated model.
    virtual void Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_p,
                      const platform::AssetRef<platform::Sprite>& icon);
    virtual void OnGamestart();

    void UpdateHealthUI();
    void UpdateHealthUI(int32_t h);
    void UpdatePowerUI(int32_t p);
    void OnDisable() override;

    platform::GameObject* Model() const { return model.Get(); }
    Torvane::Weapon* Weapon() const { return weapon.Get(); }
    bool PlayerDead() const { return playerDead; }
    platform::Slider* PowerSlider() const { return powerSlider.Get(); }
    float AnimCrossFadeTime() const { return animCrossFadeTime; }
    platform::Text* HealthLabel() const { return healthText.Get(); }  // for inspection tools
    platform::Text* PowerLabel() const { return powerText.Get(); }
    int32_t health = 100;
    int32_t power = 10;

protected:
    platform::Ref<platform::GameObject> model;
    float animCrossFadeTime = 0.05f;
    platform::Ref<Character> enemy;
    platform::Ref<Torvane::Weapon> weapon;
    platform::Vector2 pitchRange{0.7f, 1.0f};
    Torvane::Sex sex = Torvane::Sex::male;
    platform::Vector2 male_voice_pitchRange{0.8f, 1.0f};
    platform::Vector2 female_voice_pitchRange{1.5f, 1.8f};
    bool playerDead = false;
    platform::Ref<platform::Text> healthText;
    platform::Ref<platform::Text> powerText;
    platform::Ref<platform::Slider> healthSlider;
    platform::Ref<platform::Slider> powerSlider;
    platform::Ref<platform::Image> IconImg;
    bool swipedDodge = false;
};

}  // namespace Torvane
