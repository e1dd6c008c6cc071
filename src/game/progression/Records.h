// The records of the data asset: skins, weapons, opponents, levels, the numbers that grow during play, how much
// they grow, and the settings flags. Stored properties read and write the save store (see StoredValue.h);
// a property is a getter Name() and, where writable, a setter Name(value).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/progression/StoredValue.h"
#include "game/shared/Enums.h"
#include "platform/content/Assets.h"
#include "platform/content/Template.h"
#include "platform/core/Math.h"
#include "platform/ui/Sprite.h"

namespace platform {
template <class T>
class TypeBuilder;
}

namespace Torvane {

using SpriteRef = platform::AssetRef<platform::Sprite>;
using TemplateRef = platform::AssetRef<platform::Template>;

// What skins and weapons share: the icon, the ID that prefixes their save keys, and the stored unlock state
// with its cascade (unlocking sets the unlock type; claiming implies unlocking).
class ShopItemRecord {
public:
    const SpriteRef& Icon() const { return icon; }
    const std::string& ID() const { return id; }
    void ID(std::string value) { id = std::move(value); }
    const std::string& Name() const { return name; }  // what the player reads (the reward item's caption)

    Torvane::UnlockType UnlockType();
    void UnlockType(Torvane::UnlockType value);  // written only by the cascade
    int32_t UnlockLevel();
    void UnlockLevel(int32_t value);
    bool IsUnlocked();
    void IsUnlocked(bool value);  // then UnlockType: Ad when unlocked, Level when not
    bool IsClaimed();
    void IsClaimed(bool value);  // a claim also unlocks; un-claiming does not lock
    void SetUnlocked();          // authoring: stores the authored unlock and claim flags through the cascade

    SpriteRef icon;
    std::string id;
    std::string name;
    Torvane::UnlockType unlockType = Torvane::UnlockType::Level;
    int32_t unlockLevel = -1;
    bool isUnlocked = false;
    bool isClaimed = false;
};

class SkinData : public ShopItemRecord {
public:
    static constexpr const char* kRecordName = "SkinData";
    static void Describe(platform::TypeBuilder<SkinData>& t);

    ItemType Type() const { return type; }
    Torvane::Sex Sex() const { return sex; }
    const TemplateRef& ObjectTemplate() const { return objectTemplate; }
    const TemplateRef& ShopObjectTemplate() const { return storeObjectTemplate; }

    ItemType type = ItemType::Skin;
    Torvane::Sex sex = Torvane::Sex::male;
    TemplateRef objectTemplate;
    TemplateRef storeObjectTemplate;
};

class WeaponData : public ShopItemRecord {
public:
    static constexpr const char* kRecordName = "WeaponData";
    static void Describe(platform::TypeBuilder<WeaponData>& t);

    platform::Vector3 Postion() const { return position; }
    platform::Vector3 Rotation() const { return rotation; }
    platform::Vector3 Scale() const { return scale; }
    const TemplateRef& ObjectTemplate() const { return objectTemplate; }
    ItemType Type() const { return type; }
    const TemplateRef& ShopObjectTemplate() const { return shopObjectTemplate; }

    // A local placement captured from the reference object.
    struct Placement {
        platform::Vector3 position, eulerAngles, scale;
    };
    // Authoring: copies the reference's placement (when there is one) into position, rotation and scale, then
    // clears the reference. The caller resolves `reference` to its placement.
    void T(const std::optional<Placement>& referencePlacement);

    platform::Vector3 position{};
    platform::Vector3 rotation{};
    platform::Vector3 scale = platform::Vector3::One();
    TemplateRef objectTemplate;
    ItemType type = ItemType::Weapon;
    TemplateRef shopObjectTemplate;
    // Authoring input of T: "templates/FILE.json#Object/Path" naming the placement to capture; never saved.
    std::string reference;
};

class AgentData {
public:
    static constexpr const char* kRecordName = "AgentData";
    static void Describe(platform::TypeBuilder<AgentData>& t);

    const SpriteRef& Icon() const { return icon; }
    const std::string& ID() const { return id; }
    void ID(std::string value) { id = std::move(value); }
    Torvane::Sex Sex() const { return sex; }
    const TemplateRef& ObjectTemplate() const { return objectTemplate; }

    SpriteRef icon;
    std::string id;
    Torvane::Sex sex = Torvane::Sex::male;
    TemplateRef objectTemplate;
};

class LevelData {
public:
    static constexpr const char* kRecordName = "LevelData";
    static void Describe(platform::TypeBuilder<LevelData>& t);

    const std::string& ID() const { return id; }
    void ID(std::string value) { id = std::move(value); }
    const TemplateRef& ObjectTemplate() const { return objectTemplate; }
    platform::Vector2Int AgentsIndexRange() const { return agentsIndexRange; }
    // One counter for every level, under one key. Writing 10 or more stores 1 and marks the level cleared.
    int32_t PhaseNo();
    void PhaseNo(int32_t value);
    bool LevelComplete() const { return levelComplete; }
    void LevelComplete(bool value) { levelComplete = value; }

    // Draws the weapon index, then the opponent, from the level's ranges (lower bound in, upper out).
    // An index outside the lists throws: the ranges must stay inside them.
    AgentData& GetAgent(std::vector<AgentData>& agentDatas, int32_t& weaponIndex);

    std::string id;
    TemplateRef objectTemplate;
    platform::Vector2Int agentsIndexRange{};
    platform::Vector2Int weaponIndexRange{};
    int32_t phaseNo = 0;
    bool levelComplete = false;

private:
    GuardedStoredInt phaseNoStore_;  // the phase indexes the phase rows: 1 to 10
};

class UpgradableData {
public:
    static constexpr const char* kRecordName = "UpgradableData";
    static void Describe(platform::TypeBuilder<UpgradableData>& t);

    int32_t Coins_Reward();
    void Coins_Reward(int32_t value);
    int32_t Power_Player();
    void Power_Player(int32_t value);
    int32_t Health_Player();
    void Health_Player(int32_t value);
    int32_t Power_Agent();
    void Power_Agent(int32_t value);
    int32_t Health_Agent();
    void Health_Agent(int32_t value);
    int32_t Power_Price();
    void Power_Price(int32_t value);
    int32_t Health_Price();
    void Health_Price(int32_t value);

    int32_t coins_reward = 100;
    int32_t power_Player = 16;
    int32_t health_Player = 100;
    int32_t power_Agent = 16;
    int32_t health_Agent = 100;
    int32_t power_Price = 100;
    int32_t health_Price = 100;

private:
    GuardedStoredInt powerPriceStore_, healthPriceStore_, coinsRewardStore_;                      // 0 or more
    GuardedStoredInt powerPlayerStore_, healthPlayerStore_, powerAgentStore_, healthAgentStore_;  // 1 or more
};

class UpgraderData {
public:
    static constexpr const char* kRecordName = "UpgraderData";
    static void Describe(platform::TypeBuilder<UpgraderData>& t);

    int32_t CoinsRewardIncrementWin() const { return coinsRewardIncrementWin; }
    int32_t CoinsIncrementLose() const { return coinsIncrementLose; }
    int32_t UpgradeIncrementPrice() const { return upgradeIncrementPrice; }
    int32_t PowerIncrememt_Player() const { return powerIncrememt_Player; }
    int32_t HealthIncrement_Player() const { return healthIncrement_Player; }
    int32_t PowerIncrememt_Agent() const { return powerIncrememt_Agent; }
    int32_t HealthIncrement_Agent() const { return healthIncrement_Agent; }

    int32_t coinsRewardIncrementWin = 200;
    int32_t coinsIncrementLose = 20;
    int32_t upgradeIncrementPrice = 100;
    int32_t powerIncrememt_Player = 5;
    int32_t healthIncrement_Player = 50;
    int32_t powerIncrememt_Agent = 7;
    int32_t healthIncrement_Agent = 55;
};

class SettingsData {
public:
    static constexpr const char* kRecordName = "SettingsData";
    static void Describe(platform::TypeBuilder<SettingsData>& t);

    bool ViberateOn();
    void ViberateOn(bool value);
    bool SfxOn();
    void SfxOn(bool value);
    bool HasViewedTutorial();
    void HasViewedTutorial(bool value);

    bool viberateOn = false;
    bool sfxOn = false;
    bool hasViewedTutorial = false;
};

void RegisterRecords();

}  // namespace Torvane
