#include "game/progression/ResourcesManager.h"

#include "game/progression/StoredValue.h"
#include "game/shared/StaticStrings.h"
#include "platform/content/Fields.h"

namespace Torvane {
namespace {

// IDs from the records' positions ("Skin_0", ...), and every record after the first locked and unclaimed
// through the stored setters.
template <class Record>
void RenumberAndLockAllButFirst(std::vector<Record>& records, const std::string& prefix) {
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].ID(prefix + std::to_string(i));
        if (i >= 1) {
            records[i].IsUnlocked(false);
            records[i].IsClaimed(false);
        }
    }
}

}  // namespace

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

void ResourcesManager::ResetResources() {
    coins = 100;
    RLevel();
    RWeapon();
    RSkin();
    RAgents();
    ResetUpgradableData();
}

void ResourcesManager::RCoins() { coins = 100; }

void ResourcesManager::RLevel() {
    selectedLevel = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        levels[i].ID(StaticStrings::Level_Key_Suffix + std::to_string(i));
        levels[i].PhaseNo(1);
        levels[i].LevelComplete(false);
    }
}

void ResourcesManager::RWeapon() {
    SelectedWeapon(0);
    RenumberAndLockAllButFirst(weapons, StaticStrings::Weapon_Key_Suffix);
}

void ResourcesManager::RSkin() {
    selectedSkin = 0;
    RenumberAndLockAllButFirst(skins, StaticStrings::Skin_Key_Suffix);
}

void ResourcesManager::RAgents() {
    for (size_t i = 0; i < agents.size(); ++i) agents[i].ID(StaticStrings::Agent_Key_Suffix + std::to_string(i));
}

void ResourcesManager::ResetUpgradableData() {
    upgradableData.Health_Player(100);
    upgradableData.Power_Player(16);
    upgradableData.Health_Agent(100);
    upgradableData.Power_Agent(16);
    upgradableData.Health_Price(100);
    upgradableData.Power_Price(100);
    upgradableData.Coins_Reward(200);
}

void RegisterResourcesLoader(platform::AssetDatabase& db) {
    db.RegisterLoader<ResourcesManager>([](platform::AssetDatabase& assets, const std::string& path) {
        auto resources = std::make_shared<ResourcesManager>();
        platform::ReadContext ctx(path, &assets);
        platform::FieldCodec<ResourcesManager>::Read(assets.Json(path), *resources, ctx);
        return resources;
    });
}

}  // namespace Torvane
