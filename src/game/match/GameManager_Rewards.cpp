// The reward item display and the reward coins of the game-over screen.
#include "game/analytics/SDK_Implementation.h"
#include "game/match/GameManager.h"
#include "game/shop/ShopItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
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
        rewardItemClaimbtn->ItemIndex(static_cast<int32_t>(i));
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
        rewardItemClaimbtn->ItemIndex(static_cast<int32_t>(j));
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
    rewardItemUnlockedFX->gameObject().SetActive(false);
    if (phaseNo == maxLevelPhases) {
        rewardItemUnlockedFX->gameObject().SetActive(true);
        SDK_Implementation::instance->LevelComplete(levelNumber);
    }
    rewardItemBgImg->SetSprite(shown);
    rewardItemFillImg->SetSprite(shown);
    platform::Image* fill = rewardItemFillImg.Get();
    platform::Tweens::To([fill] { return fill->fillAmount(); }, [fill](float v) { fill->SetFillAmount(v); },
                         static_cast<float>(phaseNo) * 0.1f, 3.0f)
        .SetTarget(fill);
}

void GameManager::AnimateRewardCoins() {
    float delay = rewardCoinAnimDelay;
    for (auto& coin : rewardCoins_Objs) {
        coin->AnimateCoin(rewardCoinsAnimAngles, rewardCoinsPosRadius, rewardCoinAnimDuration, rewardCoinAnimEase,
                          delay, cointext->transform());
        delay += rewardCoinAnimDelayIncrement;
    }
    if (animateCoinText) {
        platform::Text* label = cointext.Get();
        platform::DOText([label] { return label->text(); }, [label](const std::string& t) { label->SetText(t); },
                         label->text(), coinTextAnimDuration, true, label)
            .SetDelay(coinTextAnimDelay);
    }
}

void GameManager::InitRewardCoinsImg() {
    for (auto& coin : rewardCoins_Objs) coin->gameObject().SetActive(false);
}

}  // namespace Torvane
