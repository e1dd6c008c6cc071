// The data asset: every authored list and starting value, and the progress mirrored in the save store.
// Loaded once per app run from content/resources.json; callers get references, never copies.
#pragma once

#include <vector>

#include "game/progression/Records.h"
#include "game/progression/StoredValue.h"

namespace Torvane {

class ResourcesManager {
public:
    static constexpr const char* kRecordName = "ResourcesManager";
    static void Describe(platform::TypeBuilder<ResourcesManager>& t);

    int32_t Coins();
    void Coins(int32_t value);
    int32_t SelectedSkin();
    void SelectedSkin(int32_t value);
    std::vector<SkinData>& Skins() { return skins; }
    std::vector<AgentData>& Agents() { return agents; }
    int32_t SelectedWeapon();
    void SelectedWeapon(int32_t value);
    std::vector<WeaponData>& Weapons() { return weapons; }
    int32_t SelectedLevel();
    void SelectedLevel(int32_t value);
    std::vector<LevelData>& Levels() { return levels; }
    Torvane::UpgradableData& UpgradableData() { return upgradableData; }
    UpgraderData& Upgrader() { return upgrader; }
    Torvane::SettingsData& SettingsData() { return settingsData; }

    // Authoring commands: renumber the records and return progress to its starting point.
    void ResetResources();
    void RCoins();
    void RLevel();
    void RWeapon();
    void RSkin();
    void RAgents();
    void ResetUpgradableData();

    int32_t coins = 0;
    int32_t selectedSkin = 0;
    std::vector<SkinData> skins;
    std::vector<AgentData> agents;
    int32_t selectedWeapon = 0;
    std::vector<WeaponData> weapons;
    int32_t selectedLevel = 0;
    std::vector<LevelData> levels;
    Torvane::UpgradableData upgradableData;
    UpgraderData upgrader;
    Torvane::SettingsData settingsData;

private:
    // A stored selection must name a claimed record of its list, coins must be 0 or more.
    GuardedStoredInt coinsStore_, selectedSkinStore_, selectedWeaponStore_, selectedLevelStore_;
};

void RegisterResourcesLoader(platform::AssetDatabase& db);  // resources.json as a ResourcesManager asset

}  // namespace Torvane
