// The upgrade panel: health and power bought with coins at rising prices.
#include "game/analytics/SDK_Implementation.h"
#include "game/combat/Player.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/shared/Saturating.h"
#include "game/shared/StaticStrings.h"
#include "platform/app/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"

namespace Torvane {

// Redraws the whole upgrade panel from the current coins, prices and figures and keeps nothing
// between calls. BuyUpgrade calls it after each attempt; other code that changes coins or prices
// has to call it too, or the panel shows old numbers.
void GameManager::UpdateUpgrader() {
    auto& rm = *resourcesManager;
    auto& ug = rm.UpgradableData();
    cointext->SetText(platform::Format("{0}  {1}", StaticStrings::CoinIconTag, std::to_string(rm.Coins())));
    healthPriceText->SetText(
        platform::Format("{0} {1}", StaticStrings::CoinIconTag, std::to_string(ug.Health_Price())));
    powerPriceText->SetText(platform::Format("{0} {1}", StaticStrings::CoinIconTag, std::to_string(ug.Power_Price())));
    // What a purchase would bring, beside its price: the figure now and after the next purchase.
    auto& up = rm.Upgrader();
    // With 100 health and a step of 50 this gives "100 → 150". It uses the same SaturatingAdd as
    // the upgrade methods, so the promised figure is the one a purchase stores, also near the
    // integer limit.
    const auto figures = [](int32_t now, int32_t step) {
        return std::to_string(now) + " \u2192 " + std::to_string(SaturatingAdd(now, step));
    };
    healthFigureText->SetText(figures(ug.Health_Player(), up.HealthIncrement_Player()));
    powerFigureText->SetText(figures(ug.Power_Player(), up.PowerIncrememt_Player()));
    // The same strict test as in BuyUpgrade: 100 coins at a price of 100 still show the price, 99
    // show the ad control. Exactly one of the two is active.
    const bool healthShort = rm.Coins() < ug.Health_Price();
    healthPrice->SetActive(!healthShort);
    healthWatchAD->SetActive(healthShort);
    const bool powerShort = rm.Coins() < ug.Power_Price();
    powerPrice->SetActive(!powerShort);
    powerWatchAD->SetActive(powerShort);
}

// The shared purchase path: `price` names the getter to charge by, `apply` the method that raises
// the number and its price. Too few coins change nothing in the save.
void GameManager::BuyUpgrade(int32_t (UpgradableData::*price)(), void (GameManager::*apply)(UpgradableData&)) {
    auto& rm = *resourcesManager;
    auto& ug = rm.UpgradableData();
    if (rm.Coins() < (ug.*price)()) {
        platform::Log::Info("SHOWING AD");
    } else {
        // Coins, the upgraded number and the price are one commit: never paid without the upgrade.
        platform::SaveStore::Transaction purchase(platform::CurrentSaveStore());
        // The coins go first because `apply` raises the price: with 250 coins at a price of 100,
        // 150 remain and the price becomes 200. The other way round, the new price would be
        // charged.
        rm.Coins(SaturatingSubtract(rm.Coins(), (ug.*price)()));
        (this->*apply)(ug);
        // An exception thrown by `apply` skips this line.
        purchase.Commit();
    }
    UpdateUpgrader();
}

// Health_Price is both getter and setter; the parameter type of BuyUpgrade picks the getter.
void GameManager::UpgradeHealth() { BuyUpgrade(&UpgradableData::Health_Price, &GameManager::OnHealthUpgrade); }

void GameManager::OnHealthUpgrade(UpgradableData& ug_data) {
    auto& up = resourcesManager->Upgrader();
    // From the default values, one purchase takes health from 100 to 150 and its price from 100 to
    // 200.
    ug_data.Health_Player(SaturatingAdd(ug_data.Health_Player(), up.HealthIncrement_Player()));
    ug_data.Health_Price(SaturatingAdd(ug_data.Health_Price(), up.UpgradeIncrementPrice()));
    player->UpdateHealthUI(ug_data.Health_Player());
    // Both upgrades use effect 2 and sound 6 and differ in the variant: effect 1 and sound 0 here,
    // effect 0 and sound 1 for power.
    PlayFX(2, platform::Vector3::Zero(), platform::Quaternion::Identity(), nullptr, false, 1, false);
    PlaySFX(6, 1, nullptr, 0);
    SDK_Implementation::instance->UpgradePurchased("Health Upgrade");
}

void GameManager::UprgradePower() { BuyUpgrade(&UpgradableData::Power_Price, &GameManager::OnPowerUpgrade); }

void GameManager::OnPowerUpgrade(UpgradableData& ug_data) {
    auto& up = resourcesManager->Upgrader();
    ug_data.Power_Player(SaturatingAdd(ug_data.Power_Player(), up.PowerIncrememt_Player()));
    ug_data.Power_Price(SaturatingAdd(ug_data.Power_Price(), up.UpgradeIncrementPrice()));
    // The held weapon is told the new power at once, so the player must already be armed when this
    // runs.
    player->Weapon()->UpdatePower(ug_data.Power_Player());
    SetAgentsPowerSliders();
    PlayFX(2, platform::Vector3::Zero(), platform::Quaternion::Identity(), nullptr, false, 0, false);
    PlaySFX(6, 1, nullptr, 1);
    SDK_Implementation::instance->UpgradePurchased("Power Upgrade");
}

}  // namespace Torvane
