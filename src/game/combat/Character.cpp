// The fighter base's binding to its model and its health and power displays.
#include "game/combat/Character.h"

#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "platform/content/Fields.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace Torvane {

void Character::Describe(platform::TypeBuilder<Character>& t) {
    t.Field("animCrossFadeTime", &Character::animCrossFadeTime)
        .Field("pitchRange", &Character::pitchRange)
        .Field("sex", &Character::sex)
        .Field("male_voice_pitchRange", &Character::male_voice_pitchRange)
        .Field("female_voice_pitchRange", &Character::female_voice_pitchRange)
        .Field("health", &Character::health)
        .Field("power", &Character::power)
        .Field("healthText", &Character::healthText)
        .Field("powerText", &Character::powerText)
        .Field("healthSlider", &Character::healthSlider)
        .Field("powerSlider", &Character::powerSlider)
        .Field("IconImg", &Character::IconImg);
}

void Character::Init(platform::GameObject& m, Character& e, Torvane::Sex s, int32_t h, int32_t weapon_p,
                     const platform::AssetRef<platform::Sprite>& icon) {
    model = &m;
    sex = s;
    IconImg->SetSprite(icon);
    enemy = &e;
    health = h;
    power = weapon_p;
    GameManager::instance->OnGameStart.Subscribe(*this, [this] { OnGamestart(); });
    healthSlider->SetMaxValue(static_cast<float>(health));
    healthSlider->SetValue(static_cast<float>(health));
    healthText->SetText(std::to_string(health));
}

void Character::OnGamestart() {}

void Character::UpdateHealthUI() {
    healthText->SetText(std::to_string(health));
    healthSlider->SetValue(static_cast<float>(health));
}

void Character::UpdateHealthUI(int32_t h) {
    health = h;
    healthSlider->SetMaxValue(static_cast<float>(h));
    healthSlider->SetValue(static_cast<float>(health));
    healthText->SetText(std::to_string(health));
}

void Character::UpdatePowerUI(int32_t p) {
    power = p;
    powerSlider->SetMaxValue(static_cast<float>(p));
    powerSlider->SetValue(static_cast<float>(power));
    powerText->SetText(std::to_string(power));
}

void Character::OnDisable() {
    if (GameManager* gm = GameManager::instance.Get()) gm->OnGameStart.Unsubscribe(*this);
}

}  // namespace Torvane
