// Constants shared across the game: save keys, named UI events, the coin icon tag and the animation vocabulary.
#pragma once

#include <array>
#include <cstdint>

#include "platform/animation/Animator.h"

namespace Torvane {

class StaticStrings {
public:
    StaticStrings() = delete;

    // Animation parameters, hashed with the animator's name hash. The hashes are compile-time constants, so
    // no frame ever hashes a string.
    static constexpr int32_t IsHighAttack_Anim_State = platform::Animator::StringToHash("IsHighAttack");
    static constexpr int32_t IsMidAttack_Anim_State = platform::Animator::StringToHash("IsMidAttack");
    static constexpr int32_t IsLowAttack_Anim_State = platform::Animator::StringToHash("IsLowAttack");
    static constexpr int32_t IsParrying_Anim_State = platform::Animator::StringToHash("IsParrying");
    static constexpr int32_t IsAttacking_Anim_State = platform::Animator::StringToHash("IsAttacking");
    static constexpr int32_t GameStart_Anim_State = platform::Animator::StringToHash("GameStart");
    // The idle state a revived fighter is cross-faded into, by name.
    static constexpr const char* IsIdle_Anim_State = "Sword Idle";

    // State pickers: each returns a state hash ready for a cross-fade.
    static int32_t GetSwipeUpAttack();
    static int32_t GetSwipeUpRightAttack();
    static int32_t GetSwipeRightAttack();
    static int32_t GetSwipeDownRightAttack();
    static int32_t GetSwipeDownAttack();
    static int32_t GetSwipDownLeftAttack();
    static int32_t GetSwipeLeftAttack();
    static int32_t GetSwipeUpLeftAttack();
    // Follows the enemy's attack height. A template so that this folder needs no fighter's header: Fighter is
    // the Character the dodging fighter faces.
    template <class Fighter>
    static int32_t GetDodge(const Fighter& enemy) {
        return DodgeFor(*enemy.Anim());
    }
    static int32_t GetHitReaction(const platform::Animator& anim);  // anim: the attacker's animator
    static int32_t GetGameOverAnim();                               // one of the four victory poses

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
    static constexpr const char* MusicOn_Key = "MusicOn_Key";  // a setting of its own, not of the data asset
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
    // The same for the music's volume.
    static constexpr const char* MusicVolume_Param = "Music Volume";

    // Inline-sprite markup that rich-text labels draw as the gold coin.
    static constexpr const char* CoinIconTag = "<sprite=\"btn_icon_gold\", index=0>";

private:
    static constexpr int32_t DodgeHigh = platform::Animator::StringToHash("Sword1h_ShortDodge_1");
    static constexpr int32_t DodgeMid = platform::Animator::StringToHash("Sword1h_ShortDodge_Mid2");
    static constexpr int32_t DodgeLow = platform::Animator::StringToHash("Sword1h_ShortDodge_Low2");
    static constexpr int32_t HighHitReaction_Anim = platform::Animator::StringToHash("Sword1h_Hit_Head_Front");
    static constexpr int32_t MidHitReaction_Anim = platform::Animator::StringToHash("Sword1h_Hit_Torso_Right");
    static constexpr int32_t MidHitReactionL_Anim = platform::Animator::StringToHash("Sword1h_Hit_Torso_Left");
    static constexpr int32_t LowHitReaction_Anim = platform::Animator::StringToHash("Sword1h_Hit_Legs_Right");
    static constexpr int32_t LowHitReactionL_Anim = platform::Animator::StringToHash("Sword1h_Hit_Legs_Left");
    static constexpr int32_t isRightParam_Anim = platform::Animator::StringToHash("IsRight");

    static constexpr std::array<int32_t, 1> SwipeUpAttacks = {
        platform::Animator::StringToHash("Sword_Attack_R_Whirlwind_fast")};
    static constexpr std::array<int32_t, 2> SwipeUpRightAttacks = {
        platform::Animator::StringToHash("Sword_Attack_Sp_R"),
        platform::Animator::StringToHash("Sword_Attack_Sp_RRound_fast")};
    static constexpr std::array<int32_t, 1> SwipeRightAttacks = {
        platform::Animator::StringToHash("Attack_Move_slow_Backtrick")};
    static constexpr std::array<int32_t, 1> SwipeDownRightAttacks = {
        platform::Animator::StringToHash("Attack_Move_slow_whirl_L_2")};
    static constexpr std::array<int32_t, 1> SwipeDownAttacks = {
        platform::Animator::StringToHash("Attack_Move_slow_Lup")};
    static constexpr std::array<int32_t, 1> SwipeDownLeftAttacks = {
        platform::Animator::StringToHash("Attack_Place_slow_Rdown_1")};
    static constexpr std::array<int32_t, 1> SwipeLeftAttacks = {
        platform::Animator::StringToHash("Attack_Move_slow_Lup")};
    static constexpr std::array<int32_t, 1> SwipeUpLeftAttacks = {
        platform::Animator::StringToHash("Attack_Move_slow_Rdown_1")};
    // The first pose carries the letters "Vicotry": the controller's state bears exactly that name.
    static constexpr std::array<int32_t, 4> GameOverWinAnimParams = {
        platform::Animator::StringToHash("Sword1h_Vicotry_1"), platform::Animator::StringToHash("Sword1h_Victory_2"),
        platform::Animator::StringToHash("Sword1h_Victory_3"), platform::Animator::StringToHash("Sword1h_Victory_4")};

    template <size_t N>
    static int32_t Pick(const std::array<int32_t, N>& pool);
    static int32_t DodgeFor(const platform::Animator& enemyAnim);
};

}  // namespace Torvane
