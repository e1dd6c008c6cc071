// One entry of the shop's skin or weapon list: icon, lock graphics, unlock condition and selection mark.
#pragma once

#include <vector>

#include "game/shared/Enums.h"
#include "platform/content/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/Sprite.h"

namespace platform {
template <class T>
class TypeBuilder;
class Image;
class Text;
class GameObject;
}  // namespace platform

namespace Torvane {

class ShopItem : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<ShopItem>& t);

    // Fills the entry from copies of the record's stored values; selects itself when isSel.
    void Init(const platform::AssetRef<platform::Sprite>& icon, Torvane::UnlockType u_type, ItemType t, bool unlocked,
              bool claimed, int32_t unlockL, bool isSel, int32_t inde_x);
    void Select();  // a tap on the entry
    void Deselect();

    const platform::AssetRef<platform::Sprite>& Icon() const;
    int32_t UnlockLevel() const { return unlockLevel; }
    bool IsUnlocked() const { return isUnlocked; }
    bool IsClaimed() const { return isClaimed; }
    bool IsSelected() const { return isSelected; }
    ItemType Type() const { return type; }
    int32_t Index() const { return index; }

private:
    void Refuse();  // what a player sees of a tap on an entry that is not claimed

    platform::Ref<platform::Image> iconImg;
    ItemType type = ItemType::Skin;
    Torvane::UnlockType unlockType = Torvane::UnlockType::Level;
    std::vector<platform::Ref<platform::GameObject>> itemLockGraphics;
    platform::Ref<platform::Text> textState;
    platform::Color selectedColor{1, 1, 1, 1};
    platform::Color deselectedColor{1, 1, 1, 1};
    std::vector<platform::Ref<platform::Image>> selectImgIndicators;
    int32_t unlockLevel = 0;
    int32_t index = 0;
    bool isUnlocked = false;
    bool isClaimed = false;
    bool isSelected = false;
};

}  // namespace Torvane
