#include "game/shop/ShopItem.h"

#include "game/match/GameManager.h"
#include "platform/content/Fields.h"
#include "platform/core/Log.h"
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
    for (auto& lock : itemLockGraphics) lock->SetActive(!isClaimed);
    platform::At(itemLockGraphics, 0, "the lock graphics of '" + name() + "'")->SetActive(!isUnlocked);
    isSelected = isSel;
    if (isSelected) Select();
    switch (unlockType) {
        case Torvane::UnlockType::Level: textState->SetText("LVL " + std::to_string(unlockLevel)); break;
        case Torvane::UnlockType::Ad: textState->SetText("<sprite=\"btn_icon_ad\", index=0> CLAIM"); break;
        default: textState->SetText("ERROR!");
    }
}

void ShopItem::Select() {
    if (!isClaimed) {
        platform::Log::Info(isUnlocked ? "SHOW REWARDED AD TO CLAIM ITEM" : "YOU BEED TO UNLOCK ITEM");
        return;
    }
    GameManager::instance->DeselectOtherShopItems(type, index);
    GameManager::instance->SelectShopItem(type, index);
    isSelected = true;
    for (auto& img : selectImgIndicators) img->SetColor(selectedColor);
}

void ShopItem::Deselect() {
    isSelected = false;
    for (auto& img : selectImgIndicators) img->SetColor(deselectedColor);
}

const platform::AssetRef<platform::Sprite>& ShopItem::Icon() const { return iconImg->spriteRef(); }

}  // namespace Torvane
