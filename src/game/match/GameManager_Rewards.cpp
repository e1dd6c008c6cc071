// The reward item display and the reward coins of the game-over screen.
#include "game/analytics/SDK_Implementation.h"
#include "game/match/GameManager.h"
#include "game/shop/ShopItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

namespace Torvane {

namespace {

// The entries of one shop list whose unlock level is the level's number: the last one's record is the candidate
// (its icon shown, its name beside it), and on a level clear every one's record is unlocked. Skins and weapons go
// through the same steps.
template <class Record>
const Record* MatchRewards(const std::vector<platform::Ref<ShopItem>>& entries, std::vector<Record>& records,
                           int32_t levelNumber, int32_t phaseNo, RewardItemClaimer& claimer, const char* spriteLine) {
    // Stays null when no entry unlocks at this level, which the caller uses to decide whether
    // there is anything to show.
    const Record* candidate = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        ShopItem& entry = *entries[i];
        if (entry.UnlockLevel() != levelNumber) continue;
        // The entry's position in the shop list doubles as its record's index, so both lists must
        // keep the same order.
        Record& record = platform::At(records, static_cast<long long>(i), "the shop's records");
        candidate = &record;
        claimer.ItemIndex(static_cast<int32_t>(i));
        // Below ten phases the item is only previewed; at ten the record itself is changed, and
        // the caller's save transaction stores it.
        if (phaseNo == GameManager::maxLevelPhases) {
            platform::Log::Info("Level Cleared, Unlock: " + record.ID());
            record.IsUnlocked(true);
            SDK_Implementation::instance->ContentUnlocked(record.ID());
        }
        platform::Log::Info(spriteLine + std::to_string(i));
    }
    return candidate;
}

}  // namespace

// Finds what the current level will unlock and shows the progress toward it, unlocking it when
// phaseNo reaches maxLevelPhases. It must run while SelectedLevel still names the level played.
void GameManager::SetRewardedItemInfo(int32_t phaseNo) {
    platform::Log::Info("Phase: " + std::to_string(phaseNo));
    auto& rm = *resourcesManager;
    // Unlock levels count from one: a stored index of 2 looks for items with unlock level 3.
    const int32_t levelNumber = rm.SelectedLevel() + 1;
    const auto* skinCandidate =
        MatchRewards(skinShopItems, rm.Skins(), levelNumber, phaseNo, *rewardItemClaimbtn, "Skin is Sprite: ");
    // Runs even when a skin was found, so a level that unlocks both a skin and a weapon unlocks
    // both, although one is shown.
    const auto* weaponCandidate =
        MatchRewards(weaponShopItems, rm.Weapons(), levelNumber, phaseNo, *rewardItemClaimbtn, "weapon is Sprite: ");
    if (!skinCandidate && !weaponCandidate) {
        rewardItemsView->SetActive(false);
        return;
    }
    // A skin takes precedence over a weapon. The cast to the common base gives both branches one
    // type, which the conditional needs.
    const ShopItemRecord& shownRecord =
        skinCandidate ? static_cast<const ShopItemRecord&>(*skinCandidate) : *weaponCandidate;
    const auto& shown = shownRecord.Icon();
    rewardItemNameText->SetText(shownRecord.Name());
    rewardItemProgressText->SetText(std::to_string(phaseNo) + "/" + std::to_string(maxLevelPhases));
    // Switched off first, so the unlock effect is visible only on a cleared level.
    rewardItemUnlockedFX->gameObject().SetActive(false);
    if (phaseNo == maxLevelPhases) {
        rewardItemUnlockedFX->gameObject().SetActive(true);
        SDK_Implementation::instance->LevelComplete(levelNumber);
    }
    rewardItemBgImg->SetSprite(shown);
    rewardItemFillImg->SetSprite(shown);
    platform::Image* fill = rewardItemFillImg.Get();
    // Starts from the current fill, which UpdateLevel set to the previous phase: winning phase 4
    // moves it from 0.3 to 0.4 over three seconds.
    platform::Tweens::To([fill] { return fill->fillAmount(); }, [fill](float v) { fill->SetFillAmount(v); },
                         static_cast<float>(phaseNo) * 0.1f, 3.0f)
        .SetTarget(fill);
}

// Sends the coins to the coin label one after another, each waiting a little longer than the one
// before.
void GameManager::AnimateRewardCoins() {
    float delay = rewardCoinAnimDelay;
    for (auto& coin : rewardCoins_Objs) {
        coin->AnimateCoin(rewardCoinsAnimAngles, rewardCoinsPosRadius, rewardCoinAnimDuration, rewardCoinAnimEase,
                          delay, cointext->transform());
        delay += rewardCoinAnimDelayIncrement;
    }
    if (animateCoinText) {
        platform::Text* label = cointext.Get();
        // The end text is what the label holds now, so the new total must already be written to
        // cointext when this runs.
        platform::DOText([label] { return label->text(); }, [label](const std::string& t) { label->SetText(t); },
                         label->text(), coinTextAnimDuration, true, label)
            .SetDelay(coinTextAnimDelay);
    }
}

// Coins start hidden, since they belong to the payout and not to the fight.
void GameManager::InitRewardCoinsImg() {
    for (auto& coin : rewardCoins_Objs) coin->gameObject().SetActive(false);
}

}  // namespace Torvane
