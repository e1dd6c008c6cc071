/*
 * Fills one shop entry from stored values and turns a tap on it into a selection or a refusal.
 * Init copies the state in, sets the icon, locks and condition text, and goes through Select when
 * the entry is the chosen one. Select passes type and index to the game manager and then colours
 * the entry's own marks. An entry that is not claimed goes to Refuse instead, which shakes it and
 * shows a message without telling the manager.
 */
#include "game/shop/ShopItem.h"

#include "game/shared/IGameManager.h"
#include "platform/content/Fields.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Feedback.h"
#include "platform/ui/Graphic.h"

namespace Torvane {

void ShopItem::Describe(platform::TypeBuilder<ShopItem>& t) {
    t.Field("iconImg", &ShopItem::iconImg)
        .Field("itemLockGraphics", &ShopItem::itemLockGraphics)
        .Field("textState", &ShopItem::textState)
        .Field("selectedColor", &ShopItem::selectedColor)
        .Field("deselectedColor", &ShopItem::deselectedColor)
        .Field("selectImgIndicators", &ShopItem::selectImgIndicators)
        .Operation("Select", &ShopItem::Select);
}

void ShopItem::Init(const platform::AssetRef<platform::Sprite>& icon, Torvane::UnlockType u_type, ItemType t,
                    bool unlocked, bool claimed, int32_t unlockL, bool isSel, int32_t inde_x) {
    type = t;
    iconImg->SetSprite(icon);
    unlockType = u_type;
    isUnlocked = unlocked;
    isClaimed = claimed;
    unlockLevel = unlockL;
    index = inde_x;
    // All lock graphics follow the claim, then the first is set again by the unlock alone: an item
    // unlocked but not claimed hides graphic 0 and shows the rest.
    for (auto& lock : itemLockGraphics) lock->SetActive(!isClaimed);
    platform::At(itemLockGraphics, 0, "the lock graphics of '" + name() + "'")->SetActive(!isUnlocked);
    isSelected = isSel;
    if (isSelected) Select();
    switch (unlockType) {
        case Torvane::UnlockType::Level:
            textState->SetText("LVL " + std::to_string(unlockLevel));
            break;
        case Torvane::UnlockType::Ad:
            textState->SetText("<sprite=\"btn_icon_ad\", index=0> CLAIM");
            break;
        default:
            textState->SetText("ERROR!");
    }
}

void ShopItem::Select() {
    if (!isClaimed) {
        platform::Log::Info(isUnlocked ? "SHOW REWARDED AD TO CLAIM ITEM" : "YOU BEED TO UNLOCK ITEM");
        Refuse();
        return;
    }
    // The entry's own flag and colours are set after both manager calls, so a deselection that
    // reaches this entry during them cannot wipe the new mark.
    IGameManager::Instance()->DeselectOtherShopItems(type, index);
    IGameManager::Instance()->SelectShopItem(type, index);
    isSelected = true;
    for (auto& img : selectImgIndicators) img->SetColor(selectedColor);
}

void ShopItem::Refuse() {
    // A side-to-side shake, the same every time: nothing here draws from the game's random generator.
    platform::Tweens::KillAll(transform(), true);
    platform::DOPunchPosition(transform(), {14, 0, 0}, 0.45f, 14, 0.6f).SetUpdate(true);
    // The nearest message label of the screen the entry is on says why.
    for (const platform::Transform* t = transform().parent(); t; t = t->parent()) {
        // The walk goes up from the parent and stops at the first level with a label below it; if
        // there is none, the shake is all that shows.
        if (auto* toast = t->gameObject().GetComponentInChildren<platform::Toast>()) {
            toast->Show(!isUnlocked && unlockType == Torvane::UnlockType::Level
                            ? "UNLOCKS AT LEVEL " + std::to_string(unlockLevel)
                            : "NOT AVAILABLE YET");
            break;
        }
    }
}

void ShopItem::Deselect() {
    isSelected = false;
    for (auto& img : selectImgIndicators) img->SetColor(deselectedColor);
}

const platform::AssetRef<platform::Sprite>& ShopItem::Icon() const { return iconImg->spriteRef(); }

}  // namespace Torvane
