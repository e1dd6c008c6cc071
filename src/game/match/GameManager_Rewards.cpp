// The reward item display and the reward coins of the game-over screen.
#include "game/analytics/SDK_Implementation.h"
#include "game/match/GameManager.h"
#include "game/shop/ShopItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"

namespace Torvane {

void GameManager::SetRewardedItemInfo(int32_t phaseNo) {
    platform::Log::Info("Phase: " + std::to_string(phaseNo));
    auto& rm = *resourcesManager;
    const int32_t levelNumber = rm.SelectedLevel() + 1;
    const platform::AssetRef<platform::Sprite>* skinCandidate = nullptr;
    const platform::AssetRef<platform::Sprite>* weaponCandidate = nullptr;
    for (size_t i = 0; i < skinShopItems.size(); ++i) {
        ShopItem& entry = *skinShopItems[i];
        if (entry.UnlockLevel() != levelNumber) continue;
        skinCandidate = &entry.Icon();
        if (phaseNo == maxLevelPhases) {
            SkinData& record = platform::At(rm.Skins(), static_cast<long long>(i), "the skins");
            platform::Log::Info("Level Cleared, Unlock: " + record.ID());
            record.IsUnlocked(true);
            SDK_Implementation::instance->ContentUnlocked(record.ID());
        }
        platform::Log::Info("Skin is Sprite: " + std::to_string(i));
    }
    for (size_t j = 0; j < weaponShopItems.size(); ++j) {
        ShopItem& entry = *weaponShopItems[j];
        if (entry.UnlockLevel() != levelNumber) continue;
        weaponCandidate = &entry.Icon();
        if (phaseNo == maxLevelPhases) {
            WeaponData& record = platform::At(rm.Weapons(), static_cast<long long>(j), "the weapons");
            platform::Log::Info("Level Cleared, Unlock: " + record.ID());
            record.IsUnlocked(true);
            SDK_Implementation::instance->ContentUnlocked(record.ID());
        }
        platform::Log::Info("weapon is Sprite: " + std::to_string(j));
    }
    if (!skinCandidate && !weaponCandidate) {
        rewardItemsView->SetActive(false);
        return;
    }
    const auto& shown = skinCandidate ? *skinCandidate : *weaponCandidate;
    if (phaseNo == maxLevelPhases) SDK_Implementation::instance->LevelComplete(levelNumber);
    rewardItemBgImg->SetSprite(shown);
    rewardItemFillImg->SetSprite(shown);
}

void GameManager::InitRewardCoinsImg() {}

}  // namespace Torvane
