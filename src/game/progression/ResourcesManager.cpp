#include "game/progression/ResourcesManager.h"

#include "game/progression/StoredValue.h"
#include "game/shared/StaticStrings.h"
#include "platform/content/Fields.h"

namespace Torvane {

void ResourcesManager::Describe(platform::TypeBuilder<ResourcesManager>& t) {
    t.Field("coins", &ResourcesManager::coins)
        .Field("selectedSkin", &ResourcesManager::selectedSkin)
        .Field("skins", &ResourcesManager::skins)
        .Field("agents", &ResourcesManager::agents)
        .Field("selectedWeapon", &ResourcesManager::selectedWeapon)
        .Field("weapons", &ResourcesManager::weapons)
        .Field("selectedLevel", &ResourcesManager::selectedLevel)
        .Field("levels", &ResourcesManager::levels)
        .Field("upgradableData", &ResourcesManager::upgradableData)
        .Field("upgrader", &ResourcesManager::upgrader)
        .Field("settingsData", &ResourcesManager::settingsData);
}

int32_t ResourcesManager::Coins() { return ReadStored(StaticStrings::Coins_Key, coins); }
void ResourcesManager::Coins(int32_t v) { WriteStored(StaticStrings::Coins_Key, coins, v); }
int32_t ResourcesManager::SelectedSkin() { return ReadStored(StaticStrings::SelectedSkin_Key, selectedSkin); }
void ResourcesManager::SelectedSkin(int32_t v) { WriteStored(StaticStrings::SelectedSkin_Key, selectedSkin, v); }
int32_t ResourcesManager::SelectedWeapon() { return ReadStored(StaticStrings::SelectedWeapon_Key, selectedWeapon); }
void ResourcesManager::SelectedWeapon(int32_t v) {
    WriteStored(StaticStrings::SelectedWeapon_Key, selectedWeapon, v);
}
int32_t ResourcesManager::SelectedLevel() { return ReadStored(StaticStrings::SelectedLevel_Key, selectedLevel); }
void ResourcesManager::SelectedLevel(int32_t v) { WriteStored(StaticStrings::SelectedLevel_Key, selectedLevel, v); }

void RegisterResourcesLoader(platform::AssetDatabase& db) {
    db.RegisterLoader<ResourcesManager>([](platform::AssetDatabase& assets, const std::string& path) {
        auto resources = std::make_shared<ResourcesManager>();
        platform::ReadContext ctx(path, &assets);
        platform::FieldCodec<ResourcesManager>::Read(assets.Json(path), *resources, ctx);
        return resources;
    });
}

}  // namespace Torvane
