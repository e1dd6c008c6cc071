// Constants shared across the game: save keys, named UI events, the coin icon tag and the animation vocabulary.
#pragma once

namespace Torvane {

class StaticStrings {
public:
    StaticStrings() = delete;

    // Save keys.
    static constexpr const char* Coins_Key = "Coins_Key";
    static constexpr const char* SelectedSkin_Key = "SelectedSkin_Key";
    static constexpr const char* SelectedWeapon_Key = "SelectedWeapon_Key";
    static constexpr const char* SelectedLevel_Key = "SelectedLevel_Key";
    static constexpr const char* levelPhaseNo_Key = "LevelPhaseNo_Key";
    static constexpr const char* CoinsReward_Key = "CoinsReward_Key;";  // the semicolon belongs to the key
    static constexpr const char* PlayerPower_Key = "PlayerPower_Key";
    static constexpr const char* PlayerHealth_Key = "PlayerHealth_Key";
    static constexpr const char* AgentPower_Key = "AgentPower_Key";
    static constexpr const char* AgentHealth_Key = "AgentHealth_Key";
    static constexpr const char* PowerPrice_Key = "PowerPrice_Key";
    static constexpr const char* HealthPrice_Key = "HealthPrice_Key";
    static constexpr const char* vibrateOn_Key = "VibrateOn_Key";
    static constexpr const char* SfxOn_Key = "SfxOn_Key";
    static constexpr const char* HasViewTutorial_key = "HasViewedTutorial_Key";
    // Appended to an item's ID to form its keys.
    static constexpr const char* Unlocked_Key_Prefix = "_IsUnlocked_Key";
    static constexpr const char* Claimed_Key_Prefix = "_IsClaimed_Key";
    static constexpr const char* UnlockType_Key_Prefix = "_UnlockType_Key";
    static constexpr const char* UnlockLevel_Key_Prefix = "_UnlockLevel_Key";
    // Put before a list index to form an ID.
    static constexpr const char* Skin_Key_Suffix = "Skin_";
    static constexpr const char* Weapon_Key_Suffix = "Weapon_";
    static constexpr const char* Agent_Key_Suffix = "Agent_";
    static constexpr const char* Level_Key_Suffix = "Level ";

    // Named UI events.
    static constexpr const char* OnGameOverWin_Event = "GameOverWin";
    static constexpr const char* OnGameOverLose_Event = "GameOverLose";
    static constexpr const char* OnPlayerRevive_Event = "PlayerRevive";
    static constexpr const char* VeiwTutorial_Event = "VeiwTutorial_Event";

    // The audio mixer's exposed parameter of the sound-effect volume, in decibels.
    static constexpr const char* SFXVolume_Param = "Sfx Volume";

    // Inline-sprite markup that rich-text labels draw as the gold coin.
    static constexpr const char* CoinIconTag = "<sprite=\"btn_icon_gold\", index=0>";
};

}  // namespace Torvane
