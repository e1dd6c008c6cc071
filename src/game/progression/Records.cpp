// Field declarations of the records and their stored properties.
#include "game/progression/Records.h"

#include <cstdint>

#include "game/progression/StoredValue.h"
#include "game/shared/StaticStrings.h"
#include "platform/content/Fields.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

namespace Torvane {

namespace {
// The getter's check and the setter's wrap both use this; the range of phaseNo in
// LevelData::Describe repeats it as a plain 10, so the two must change together.
constexpr int32_t kMaxLevelPhases = 10;  // GameManager::maxLevelPhases; the phase counter wraps here
}  // namespace

// --- ShopItemRecord ---

Torvane::UnlockType ShopItemRecord::UnlockType() {
    // The key is the record's id followed by the constant, despite the constant's name. Two
    // records with the same id would share their unlock state, and a changed id no longer finds
    // what was stored under the old one.
    return ReadStored(id + StaticStrings::UnlockType_Key_Prefix, unlockType);
}
void ShopItemRecord::UnlockType(Torvane::UnlockType value) {
    WriteStored(id + StaticStrings::UnlockType_Key_Prefix, unlockType, value);
}
int32_t ShopItemRecord::UnlockLevel() { return ReadStored(id + StaticStrings::UnlockLevel_Key_Prefix, unlockLevel); }
void ShopItemRecord::UnlockLevel(int32_t value) {
    WriteStored(id + StaticStrings::UnlockLevel_Key_Prefix, unlockLevel, value);
}
bool ShopItemRecord::IsUnlocked() { return ReadStored(id + StaticStrings::Unlocked_Key_Prefix, isUnlocked); }
bool ShopItemRecord::IsClaimed() { return ReadStored(id + StaticStrings::Claimed_Key_Prefix, isClaimed); }

void ShopItemRecord::IsUnlocked(bool value) {
    WriteStored(id + StaticStrings::Unlocked_Key_Prefix, isUnlocked, value);
    // The type follows the flag in both directions, so locking an entry again also turns its type
    // back to Level.
    UnlockType(value ? Torvane::UnlockType::Ad : Torvane::UnlockType::Level);
}

// Claiming makes three writes: the claimed flag, the unlocked flag, and the type Ad through
// IsUnlocked.
void ShopItemRecord::IsClaimed(bool value) {
    WriteStored(id + StaticStrings::Claimed_Key_Prefix, isClaimed, value);
    if (value) IsUnlocked(true);
}

// The claim goes last so that it wins: an entry authored as claimed but not unlocked is first
// stored as locked with type Level, then ends up unlocked with type Ad.
void ShopItemRecord::SetUnlocked() {
    IsUnlocked(isUnlocked);
    IsClaimed(isClaimed);
}

// --- SkinData, WeaponData ---

void SkinData::Describe(platform::TypeBuilder<SkinData>& t) {
    // The shared fields are declared here and again in WeaponData, since ShopItemRecord has no
    // Describe; a new shared field must be added to both. The preview template is called
    // storeObjectTemplate here and shopObjectTemplate there, but both records return it from
    // ShopObjectTemplate(), which the shared preview code relies on.
    t.Field("icon", &SkinData::icon)
        .Field("id", &SkinData::id)
        .Field("name", &SkinData::name)
        .Field("type", &SkinData::type)
        .Field("sex", &SkinData::sex)
        .Field("objectTemplate", &SkinData::objectTemplate)
        .Field("unlockType", &SkinData::unlockType)
        .Field("unlockLevel", &SkinData::unlockLevel)
        .Field("storeObjectTemplate", &SkinData::storeObjectTemplate)
        .Field("isUnlocked", &SkinData::isUnlocked)
        .Field("isClaimed", &SkinData::isClaimed);
}

void WeaponData::Describe(platform::TypeBuilder<WeaponData>& t) {
    // `reference` is left out on purpose: it is only an input for authoring. Position, rotation
    // and scale are the weapon's local placement in the hand, as UpdateShopPreview applies them.
    t.Field("icon", &WeaponData::icon)
        .Field("id", &WeaponData::id)
        .Field("name", &WeaponData::name)
        .Field("position", &WeaponData::position)
        .Field("rotation", &WeaponData::rotation)
        .Field("scale", &WeaponData::scale)
        .Field("objectTemplate", &WeaponData::objectTemplate)
        .Field("type", &WeaponData::type)
        .Field("unlockType", &WeaponData::unlockType)
        .Field("unlockLevel", &WeaponData::unlockLevel)
        .Field("shopObjectTemplate", &WeaponData::shopObjectTemplate)
        .Field("isUnlocked", &WeaponData::isUnlocked)
        .Field("isClaimed", &WeaponData::isClaimed);
}

void WeaponData::T(const std::optional<Placement>& referencePlacement) {
    if (referencePlacement) {
        position = referencePlacement->position;
        rotation = referencePlacement->eulerAngles;
        scale = referencePlacement->scale;
    }
    // This stands outside the test, so a call without a placement keeps the old position, rotation
    // and scale but still empties the reference.
    reference.clear();
}

// --- AgentData ---

void AgentData::Describe(platform::TypeBuilder<AgentData>& t) {
    t.Field("icon", &AgentData::icon)
        .Field("id", &AgentData::id)
        .Field("sex", &AgentData::sex)
        .Field("objectTemplate", &AgentData::objectTemplate);
}

// --- LevelData ---

void LevelData::Describe(platform::TypeBuilder<LevelData>& t) {
    // Range belongs to the field declared just before it, here phaseNo.
    t.Field("id", &LevelData::id)
        .Field("objectTemplate", &LevelData::objectTemplate)
        .Field("agentsIndexRange", &LevelData::agentsIndexRange)
        .Field("weaponIndexRange", &LevelData::weaponIndexRange)
        .Field("phaseNo", &LevelData::phaseNo)
        .Range(1, 10)
        .Field("levelComplete", &LevelData::levelComplete);
}

// Accepts 1 to 10, both ends included. Ten is valid here although the setter wraps it, because the
// setter stores the ten for a moment before it stores the one.
int32_t LevelData::PhaseNo() {
    return phaseNoStore_.Read(StaticStrings::levelPhaseNo_Key, phaseNo,
                              [](int32_t p) { return p >= 1 && p <= kMaxLevelPhases; });
}

// PhaseNo(9) just stores 9. PhaseNo(10) stores 10, sees the limit reached and calls itself with 1,
// which is below the limit, so the recursion ends after one step.
void LevelData::PhaseNo(int32_t value) {
    phaseNoStore_.Write(StaticStrings::levelPhaseNo_Key, phaseNo, value);
    if (phaseNo >= kMaxLevelPhases) {
        PhaseNo(1);
        // Set on this record only, not under a save key, and a later phase write does not reset
        // it; LevelComplete(false) does.
        levelComplete = true;
    }
}

// Returns a reference into `agentDatas`, so it holds only as long as that list is not resized. For
// a range of 2 to 5 the draw gives 2, 3 or 4. Only the opponent's index is looked up here; the
// weapon index goes back to the caller, who looks it up in the weapon list.
AgentData& LevelData::GetAgent(std::vector<AgentData>& agentDatas, int32_t& weaponIndex) {
    // Swapping the two draws would give other opponents and weapons for the same random sequence.
    weaponIndex = platform::Random::Range(weaponIndexRange.x, weaponIndexRange.y);
    const int agentIndex = platform::Random::Range(agentsIndexRange.x, agentsIndexRange.y);
    return platform::At(agentDatas, agentIndex, "the opponents of " + id);
}

// --- UpgradableData ---

// The authored values are what a stored value out of its range reads as, so they keep to the same ranges.
void UpgradableData::Describe(platform::TypeBuilder<UpgradableData>& t) {
    // A double holds INT32_MAX exactly, so the upper bound is not rounded. Power and health start
    // at 1, while the reward and the prices may be 0, which makes an upgrade free.
    constexpr double kMost = INT32_MAX;
    t.Field("coins_reward", &UpgradableData::coins_reward)
        .Range(0, kMost)
        .Field("power_Player", &UpgradableData::power_Player)
        .Range(1, kMost)
        .Field("health_Player", &UpgradableData::health_Player)
        .Range(1, kMost)
        .Field("power_Agent", &UpgradableData::power_Agent)
        .Range(1, kMost)
        .Field("health_Agent", &UpgradableData::health_Agent)
        .Range(1, kMost)
        .Field("power_Price", &UpgradableData::power_Price)
        .Range(0, kMost)
        .Field("health_Price", &UpgradableData::health_Price)
        .Range(0, kMost);
}

// Every getter below follows this pattern: its own guard object, its key, the member, and a check
// that matches the lower bound in Describe. A changed bound has to change in both places.
int32_t UpgradableData::Coins_Reward() {
    return coinsRewardStore_.Read(StaticStrings::CoinsReward_Key, coins_reward, GuardedStoredInt::NotNegative);
}
// The setters test no range themselves. Callers keep the numbers in range, as the upgrade methods
// do by adding amounts that are zero or more with SaturatingAdd.
void UpgradableData::Coins_Reward(int32_t v) {
    coinsRewardStore_.Write(StaticStrings::CoinsReward_Key, coins_reward, v);
}
// Positive, not NotNegative: zero is no valid power, just as Describe starts it at 1.
int32_t UpgradableData::Power_Player() {
    return powerPlayerStore_.Read(StaticStrings::PlayerPower_Key, power_Player, GuardedStoredInt::Positive);
}
void UpgradableData::Power_Player(int32_t v) {
    powerPlayerStore_.Write(StaticStrings::PlayerPower_Key, power_Player, v);
}
int32_t UpgradableData::Health_Player() {
    return healthPlayerStore_.Read(StaticStrings::PlayerHealth_Key, health_Player, GuardedStoredInt::Positive);
}
void UpgradableData::Health_Player(int32_t v) {
    healthPlayerStore_.Write(StaticStrings::PlayerHealth_Key, health_Player, v);
}
int32_t UpgradableData::Power_Agent() {
    return powerAgentStore_.Read(StaticStrings::AgentPower_Key, power_Agent, GuardedStoredInt::Positive);
}
void UpgradableData::Power_Agent(int32_t v) { powerAgentStore_.Write(StaticStrings::AgentPower_Key, power_Agent, v); }
int32_t UpgradableData::Health_Agent() {
    return healthAgentStore_.Read(StaticStrings::AgentHealth_Key, health_Agent, GuardedStoredInt::Positive);
}
void UpgradableData::Health_Agent(int32_t v) {
    healthAgentStore_.Write(StaticStrings::AgentHealth_Key, health_Agent, v);
}
// The two price getters take the same check and the same extra argument; keep them alike, as
// BuyUpgrade treats both prices the same way.
int32_t UpgradableData::Power_Price() {
    return powerPriceStore_.Read(StaticStrings::PowerPrice_Key, power_Price, GuardedStoredInt::NotNegative,
                                 GuardedStoredInt::Always(0));
}
void UpgradableData::Power_Price(int32_t v) { powerPriceStore_.Write(StaticStrings::PowerPrice_Key, power_Price, v); }
int32_t UpgradableData::Health_Price() {
    return healthPriceStore_.Read(StaticStrings::HealthPrice_Key, health_Price, GuardedStoredInt::NotNegative,
                                  GuardedStoredInt::Always(0));
}
void UpgradableData::Health_Price(int32_t v) {
    healthPriceStore_.Write(StaticStrings::HealthPrice_Key, health_Price, v);
}

// --- UpgraderData ---

// The amounts only grow what they are added to: a negative one would take health, power or coins below zero.
void UpgraderData::Describe(platform::TypeBuilder<UpgraderData>& t) {
    // Zero is allowed and simply means no growth: the panel would then show the same figure on
    // both sides of the arrow. These amounts have no setter and no save key, unlike the numbers
    // they are added to.
    constexpr double kMost = INT32_MAX;
    t.Field("coinsRewardIncrementWin", &UpgraderData::coinsRewardIncrementWin)
        .Range(0, kMost)
        .Field("coinsIncrementLose", &UpgraderData::coinsIncrementLose)
        .Range(0, kMost)
        .Field("upgradeIncrementPrice", &UpgraderData::upgradeIncrementPrice)
        .Range(0, kMost)
        .Field("powerIncrememt_Player", &UpgraderData::powerIncrememt_Player)
        .Range(0, kMost)
        .Field("healthIncrement_Player", &UpgraderData::healthIncrement_Player)
        .Range(0, kMost)
        .Field("powerIncrememt_Agent", &UpgraderData::powerIncrememt_Agent)
        .Range(0, kMost)
        .Field("healthIncrement_Agent", &UpgraderData::healthIncrement_Agent)
        .Range(0, kMost);
}

// --- SettingsData ---

void SettingsData::Describe(platform::TypeBuilder<SettingsData>& t) {
    t.Field("viberateOn", &SettingsData::viberateOn)
        .Field("sfxOn", &SettingsData::sfxOn)
        .Field("hasViewedTutorial", &SettingsData::hasViewedTutorial);
}

// These keys are fixed and carry no record id, so all SettingsData records would share the same
// stored flags. A bool has no invalid range, so the plain ReadStored and WriteStored do without a
// guard.
bool SettingsData::ViberateOn() { return ReadStored(StaticStrings::vibrateOn_Key, viberateOn); }
void SettingsData::ViberateOn(bool v) { WriteStored(StaticStrings::vibrateOn_Key, viberateOn, v); }
bool SettingsData::SfxOn() { return ReadStored(StaticStrings::SfxOn_Key, sfxOn); }
void SettingsData::SfxOn(bool v) { WriteStored(StaticStrings::SfxOn_Key, sfxOn, v); }
bool SettingsData::HasViewedTutorial() { return ReadStored(StaticStrings::HasViewTutorial_key, hasViewedTutorial); }
void SettingsData::HasViewedTutorial(bool v) { WriteStored(StaticStrings::HasViewTutorial_key, hasViewedTutorial, v); }

// A new record class needs a line here besides its kRecordName and Describe. ShopItemRecord is not
// listed because it has neither; it is reached through SkinData and WeaponData.
void RegisterRecords() {
    platform::RegisterRecord<SkinData>();
    platform::RegisterRecord<WeaponData>();
    platform::RegisterRecord<AgentData>();
    platform::RegisterRecord<LevelData>();
    platform::RegisterRecord<UpgradableData>();
    platform::RegisterRecord<UpgraderData>();
    platform::RegisterRecord<SettingsData>();
}

}  // namespace Torvane
