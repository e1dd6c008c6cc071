// Building the shop lists, selecting entries and the 3D preview. The preview models are made the first time the
// preview shows (the shop screen opens): a reload that never opens the shop builds only the entries.
#include <functional>

#include "game/combat/Bones.h"
#include "game/combat/Player.h"
#include "game/match/GameManager.h"
#include "game/shop/ShopItem.h"
#include "platform/app/App.h"
#include "platform/content/Template.h"
#include "platform/core/World.h"

namespace Torvane {

namespace {

// On the preview holder: when the holder shows, the previews are there.
class PreviewsOnShow : public platform::Component {
public:
    void OnEnable() override {
        if (GameManager* gm = GameManager::instance.Get()) gm->BuildShopPreviews();
    }
};

}  // namespace

void GameManager::InitShop() {
    InitSkinsShopItems(resourcesManager->Skins());
    // A claimed selected entry builds and arms the player as it selects itself. A save that claims no skin at all
    // (the selection's fallback is then the authored one) leaves it to here, before the weapon entries arm it: a
    // match always has both fighters.
    if (!player->Model()) SetPlayer();
    InitWeaponsShopItems(resourcesManager->Weapons());
    UpdateShopPreview();
    platform::GameObject& holder = shopPreviewContentHolder->gameObject();
    holder.SetActive(false);
    holder.AddComponent<PreviewsOnShow>();  // hidden: its OnEnable waits for the shop screen
    shopIsInit = true;
}

void GameManager::BuildShopPreviews() {
    if (shopPreviewsBuilt) return;
    shopPreviewsBuilt = true;
    auto build = [&](auto& records, std::vector<platform::Ref<platform::GameObject>>& previews) {
        previews.assign(records.size(), {});
        for (size_t i = 0; i < records.size(); ++i) {
            platform::GameObject& preview =
                platform::Instantiate(records[i].ShopObjectTemplate(), &*shopPreviewContentHolder);
            preview.SetActive(false);
            previews[i] = &preview;
        }
    };
    build(resourcesManager->Skins(), skinShopPreviewItems);
    build(resourcesManager->Weapons(), weaponShopPreviewItems);
    UpdateShopPreview();
}

namespace {

// Both lists are built the same way. An entry is stored only after its Init, so while the selected entry
// selects itself the list holds only the entries before it.
template <class Record>
void BuildList(std::vector<Record>& records, const platform::AssetRef<platform::Template>& entryTemplate,
               platform::Transform& listParent, const std::function<int32_t()>& selected,
               std::vector<platform::Ref<ShopItem>>& entries) {
    entries.assign(records.size(), {});
    for (size_t i = 0; i < records.size(); ++i) {
        Record& record = records[i];
        ShopItem* item = platform::Instantiate(entryTemplate, &listParent).template GetComponent<ShopItem>();
        if (!item) throw std::runtime_error("the shop entry template has no ShopItem on its root");
        const auto unlockType = record.UnlockType();
        const bool unlocked = record.IsUnlocked();
        const bool claimed = record.IsClaimed();
        const int32_t unlockLevel = record.UnlockLevel();
        const int32_t index = static_cast<int32_t>(i);
        item->Init(record.Icon(), unlockType, record.Type(), unlocked, claimed, unlockLevel, index == selected(),
                   index);
        entries[i] = item;
    }
}

}  // namespace

void GameManager::InitSkinsShopItems(std::vector<SkinData>& skinDatas) {
    BuildList(
        skinDatas, shopItemTemplate, *skinsContentHolder, [this] { return resourcesManager->SelectedSkin(); },
        skinShopItems);
}

void GameManager::InitWeaponsShopItems(std::vector<WeaponData>& weaponDatas) {
    BuildList(
        weaponDatas, shopItemTemplate, *weaponsContentHolder, [this] { return resourcesManager->SelectedWeapon(); },
        weaponShopItems);
}

void GameManager::UpdateShopPreview() {
    if (!shopPreviewsBuilt) return;  // BuildShopPreviews brings them up to date when they are made
    auto& rm = *resourcesManager;
    const int32_t s = rm.SelectedSkin();
    const int32_t w = rm.SelectedWeapon();
    platform::GameObject& skin = *platform::At(skinShopPreviewItems, s, "the skin previews");
    platform::GameObject& weaponPreview = *platform::At(weaponShopPreviewItems, w, "the weapon previews");
    skin.SetActive(true);
    weaponPreview.SetActive(true);
    WeaponData& record = platform::At(rm.Weapons(), w, "the weapons");
    weaponPreview.transform().SetParent(&RightHandOf(skin));
    weaponPreview.transform().SetLocalPosition(record.position);
    weaponPreview.transform().SetLocalEulerAngles(record.rotation);
    weaponPreview.transform().SetLocalScale(record.scale);
    for (size_t i = 0; i < skinShopPreviewItems.size(); ++i)
        if (static_cast<int32_t>(i) != s && skinShopPreviewItems[i]) skinShopPreviewItems[i]->SetActive(false);
    for (size_t i = 0; i < weaponShopPreviewItems.size(); ++i)
        if (static_cast<int32_t>(i) != w && weaponShopPreviewItems[i]) weaponShopPreviewItems[i]->SetActive(false);
}

void GameManager::SelectShopItem(ItemType type, int32_t index) {
    auto& rm = *resourcesManager;
    // The selection and what the rebuild reads of it are one commit: a restart finds the one or the other.
    const platform::SaveStore::Transaction selection(platform::CurrentSaveStore());
    if (type == ItemType::Weapon) {
        rm.SelectedWeapon(index);
        player->SetWeapon(rm.UpgradableData().Power_Player());
    } else if (type == ItemType::Skin) {
        rm.SelectedSkin(index);
        SetPlayer();
    }
    if (shopIsInit) UpdateShopPreview();
}

void GameManager::DeselectOtherShopItems(ItemType type, int32_t /*index*/) {
    const std::vector<platform::Ref<ShopItem>>* list = type == ItemType::Skin     ? &skinShopItems
                                                       : type == ItemType::Weapon ? &weaponShopItems
                                                                                  : nullptr;
    if (!list) return;
    for (const auto& entry : *list) {
        ShopItem* item = entry.Get();
        if (!item) break;  // the entries after the one being built do not exist yet
        item->Deselect();
    }
}

}  // namespace Torvane
