/*
 * Loads the game's resource asset and stands between its plain fields and the player's save. The
 * loader reads the JSON into the fields listed by Describe, then refuses content whose selections
 * or level ranges point outside their lists. During play, coins and the three selections go
 * through guarded stored integers, which share the public fields as their in-memory copy and
 * replace a refused stored value with a usable one. The reset commands give the records
 * position-based IDs and put starting values back.
 */
#include "game/progression/ResourcesManager.h"

#include <functional>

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
        // Record 0 gets only its ID here. Its flags stay as they are, so it must already be
        // claimed for selection 0 to be valid after a reset.
        if (i >= 1) {
            records[i].IsUnlocked(false);
            records[i].IsClaimed(false);
        }
    }
}

}  // namespace

// These names are the keys of the JSON asset, and CheckIndexes repeats some of them in its error
// scopes, so rename both together. The guarded stores are left out because they hold the state of
// one run, not content.
void ResourcesManager::Describe(platform::TypeBuilder<ResourcesManager>& t) {
    t.Field("coins", &ResourcesManager::coins)
        .Range(0, INT32_MAX)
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

namespace {

template <class Record>
bool NamesClaimed(std::vector<Record>& records, int32_t index) {
    // The negative test comes before the cast, since -1 as size_t would be a huge number, and both
    // bounds are tested before the record is touched.
    return index >= 0 && static_cast<size_t>(index) < records.size() && records[static_cast<size_t>(index)].IsClaimed();
}

// Where a stored selection names no claimed record: the authored selection if the store claims it, else the
// first record the store claims, else the authored one (claimed as authored; the shop builds the fighter from
// it all the same).
template <class Record>
int32_t ClaimedFallback(std::vector<Record>& records, int32_t authored) {
    // With authored 0 unclaimed and records 2 and 3 claimed, the loop returns 2. If no record is
    // claimed, or the list is empty, authored comes back unchecked.
    if (NamesClaimed(records, authored)) return authored;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].IsClaimed()) return static_cast<int32_t>(i);
    return authored;
}

}  // namespace

// A refused or unreadable stored amount reads as 0, not as the authored coins: a stored -5 gives
// 0. The authored amount is used only when the key is missing, and is then saved.
int32_t ResourcesManager::Coins() {
    return coinsStore_.Read(StaticStrings::Coins_Key, coins, GuardedStoredInt::NotNegative,
                            GuardedStoredInt::Always(0));
}
// Nothing is checked on the way in, and a value written in this run reads back as written even
// when negative, so callers must keep it at 0 or more.
void ResourcesManager::Coins(int32_t v) { coinsStore_.Write(StaticStrings::Coins_Key, coins, v); }
// The claim is tested again on every read. The fallback starts from the authored index, not from
// the refused one.
int32_t ResourcesManager::SelectedSkin() {
    return selectedSkinStore_.Read(
        StaticStrings::SelectedSkin_Key, selectedSkin, [this](int32_t i) { return NamesClaimed(skins, i); },
        [this](int32_t authored) { return ClaimedFallback(skins, authored); });
}
void ResourcesManager::SelectedSkin(int32_t v) {
    selectedSkinStore_.Write(StaticStrings::SelectedSkin_Key, selectedSkin, v);
}
int32_t ResourcesManager::SelectedWeapon() {
    return selectedWeaponStore_.Read(
        StaticStrings::SelectedWeapon_Key, selectedWeapon, [this](int32_t i) { return NamesClaimed(weapons, i); },
        [this](int32_t authored) { return ClaimedFallback(weapons, authored); });
}
void ResourcesManager::SelectedWeapon(int32_t v) {
    selectedWeaponStore_.Write(StaticStrings::SelectedWeapon_Key, selectedWeapon, v);
}
// With 10 levels, a stored 10 is accepted only in the run that wrote it; after a restart it is
// refused and the authored level is used. Callers must therefore expect an index one past the end.
int32_t ResourcesManager::SelectedLevel() {
    return selectedLevelStore_.Read(StaticStrings::SelectedLevel_Key, selectedLevel,
                                    [this](int32_t i) { return i >= 0 && static_cast<size_t>(i) < levels.size(); });
}
void ResourcesManager::SelectedLevel(int32_t v) {
    selectedLevelStore_.Write(StaticStrings::SelectedLevel_Key, selectedLevel, v);
}

void ResourcesManager::ResetResources() {
    // Sets the field alone. A coins key already in the save still wins at the next read through
    // Coins().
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
        // IDs follow list order, so moving a record in the list changes its ID at the next reset.
        levels[i].ID(StaticStrings::Level_Key_Suffix + std::to_string(i));
        levels[i].PhaseNo(1);
        levels[i].LevelComplete(false);
    }
}

void ResourcesManager::RWeapon() {
    // Goes through the setter, so index 0 reaches the save at once as well as the field.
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
    // Player and agent get the same health and power, 100 and 16, so a reset leaves them even.
    upgradableData.Health_Player(100);
    upgradableData.Power_Player(16);
    upgradableData.Health_Agent(100);
    upgradableData.Power_Agent(16);
    upgradableData.Health_Price(100);
    upgradableData.Power_Price(100);
    upgradableData.Coins_Reward(200);
}

namespace {

// What the game later indexes without a check must already hold when the asset loads: the selections name
// claimed records, and every level draws its opponents and weapons from inside the lists.
void CheckIndexes(ResourcesManager& r, platform::ReadContext& ctx) {
    // A selection inside its list; `claimed` is null for lists without claims.
    auto selection = [&](const char* field, int32_t index, size_t count, const char* record,
                         const std::function<bool(size_t)>& claimed) {
        platform::ReadContext::Scope s(ctx, field);
        // With an empty list even index 0 fails, so skins, weapons and levels each need at least
        // one record.
        if (index < 0 || static_cast<size_t>(index) >= count)
            ctx.Fail("the " + std::string(record) + " index " + std::to_string(index) + " is outside the list of " +
                     std::to_string(count));
        if (claimed && !claimed(static_cast<size_t>(index)))
            ctx.Fail("the selected " + std::string(record) + " " + std::to_string(index) +
                     " is not claimed (isClaimed)");
    };
    // Reads the isClaimed field directly, so this judges the content as loaded and does not ask
    // the save.
    selection("selectedSkin", r.selectedSkin, r.skins.size(), "skin", [&](size_t i) { return r.skins[i].isClaimed; });
    selection("selectedWeapon", r.selectedWeapon, r.weapons.size(), "weapon",
              [&](size_t i) { return r.weapons[i].isClaimed; });
    selection("selectedLevel", r.selectedLevel, r.levels.size(), "level", nullptr);

    auto range = [&](const char* field, platform::Vector2Int xy, size_t count, const char* list) {
        // x is included and y is not. With 3 weapons, (0, 3) passes, (1, 1) fails as empty and (2,
        // 4) fails as past the end.
        if (xy.x >= 0 && xy.x < xy.y && static_cast<size_t>(xy.y) <= count) return;
        platform::ReadContext::Scope s(ctx, field);
        ctx.Fail("the range [" + std::to_string(xy.x) + ", " + std::to_string(xy.y) + ") must hold indexes of the " +
                 std::to_string(count) + " " + list + " (0 <= x < y <= " + std::to_string(count) + ")");
    };
    // Opened after the selection checks so that their errors are not placed under "levels".
    platform::ReadContext::Scope levels(ctx, "levels");
    for (size_t i = 0; i < r.levels.size(); ++i) {
        platform::ReadContext::Scope level(ctx, i);
        range("agentsIndexRange", r.levels[i].agentsIndexRange, r.agents.size(), "agents");
        range("weaponIndexRange", r.levels[i].weaponIndexRange, r.weapons.size(), "weapons");
    }
}

}  // namespace

void RegisterResourcesLoader(platform::AssetDatabase& db) {
    db.RegisterLoader<ResourcesManager>([](platform::AssetDatabase& assets, const std::string& path) {
        auto resources = std::make_shared<ResourcesManager>();
        platform::ReadContext ctx(path, &assets);
        platform::FieldCodec<ResourcesManager>::Read(assets.Json(path), *resources, ctx);
        // Must follow the full read, because each selection is compared with a list that is
        // described after it.
        CheckIndexes(*resources, ctx);
        return resources;
    });
}

}  // namespace Torvane
