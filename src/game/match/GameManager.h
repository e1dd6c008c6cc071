// The match controller and hub: builds the match from the progress records, starts and ends it, pays coins,
// advances phase and level, revives, switches the cameras, broadcasts the named UI events, and offers the
// shared services (effects, sounds, slow motion, shake, arrow, weapon spawning, rewards, shop, upgrades).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/match/FX_Data.h"
#include "game/match/RewardCoinImg.h"
#include "game/match/RewardItemClaimer.h"
#include "game/match/SFX_Data.h"
#include "game/progression/ResourcesManager.h"
#include "game/settings/SettingsManager.h"
#include "game/shared/IGameManager.h"
#include "platform/content/Assets.h"
#include "platform/content/Template.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/WorldInstance.h"
#include "platform/tween/Ease.h"

namespace platform {
// Declares one world component whose method bodies are spread over several source files and share
// the state below. The fields bound in Describe come from content, while the flags, the shop lists
// and the camera noise are filled at run time, so Init has to run before the services that depend
// on them. Lasting progress lives in resourcesManager rather than here: a new controller starts
// with fresh flags but reads the same level, coins and upgrades.
template <class T>
class TypeBuilder;
// Names are enough here because the class holds these types through references and pointers; a
// source file that uses their members must include the real headers.
class VirtualCamera;
class CameraNoise;
class Text;
class Image;
class Transform;
class GameObject;
class AudioSource;
}  // namespace platform

namespace Torvane {

class Agent;
class Player;
class ShopItem;

class GameManager : public IGameManager {
public:
    // The phases in one level, and the value that makes SetRewardedItemInfo unlock items. The
    // reward bar fills by a fixed 0.1 per phase, so 10 phases give exactly 1.0; changing this
    // number means changing that factor too.
    static constexpr int32_t maxLevelPhases = 10;
    // The world's registered controller; empty once it is destroyed.
    static platform::WorldInstance<GameManager> instance;

    static void Describe(platform::TypeBuilder<GameManager>& t);
    void Start() override;

    // Inside the class the plain names ResourcesManager and Agent mean these accessors, so the
    // types have to be written with Torvane:: in front.
    Torvane::ResourcesManager& ResourcesManager() const override { return *resourcesManager; }
    Torvane::Agent& Agent() const override;
    // The overload without an argument only asks whether the match has started; the one taking a
    // bool starts it.
    bool StartGame() const override { return gameStarted; }
    void StartGame(bool value);
    bool HasRevived() const { return hasRevived; }
    bool GameOver() const override { return gameOver; }
    // Writes the flag alone, with no payout, camera change or event. Use OnGameOver to end a
    // match.
    void GameOver(bool value) { gameOver = value; }

    void Init();
    void InitLevel();
    void InitAgent();
    void SetPlayer();
    void SetAgentsPowerSliders();
    void OnGameOver(bool win) override;
    // Pays and advances a win. Call it through OnGameOver, whose save transaction covers its
    // writes.
    void UpdateLevel();
    void LoadLevel(const std::string& level);
    void OnPlayerRevive(const std::string& level);

    // Match effects.
    void SetTimeScale(bool reset) override;
    void ShakeCam() override;
    // A subIndex of -1 picks a random variant. With setLoc false the effect keeps its place, and
    // pos and rot are ignored.
    void PlayFX(int32_t index, platform::Vector3 pos, platform::Quaternion rot, platform::Transform* parent,
                bool setParent, int32_t subIndex, bool setLoc) override;
    // Stops all variants of the effect and applies pos and rot to them in world space, unlike
    // PlayFX, which sets local values.
    void StopFX(int32_t index, platform::Vector3 pos, platform::Quaternion rot, platform::Transform* parent,
                bool setParent);
    // A null source means the shared sfxSource.
    void PlaySFX(int32_t index, float pitch, platform::AudioSource* s, int32_t subIndex) override;
    void AnimateArrow(float degrees, bool on) override;
    // This form takes the player's selected weapon; the other takes an explicit index into the
    // weapons list.
    platform::GameObject& GetWeapon(platform::Transform& r_hand) override;
    platform::GameObject& GetWeapon(platform::Transform& r_hand, int32_t index) override;

    // Rewards.
    void SetRewardedItemInfo(int32_t phaseNo);
    void AnimateRewardCoins();
    void InitRewardCoinsImg();

    // Upgrades.
    void UpgradeHealth();
    void UprgradePower();

    // Shop.
    void InitShop();
    void InitSkinsShopItems(std::vector<SkinData>& skinDatas);
    void InitWeaponsShopItems(std::vector<WeaponData>& weaponDatas);
    void UpdateShopPreview();
    void BuildShopPreviews();  // the preview models, made once per scene when the preview first shows
    void SelectShopItem(ItemType type, int32_t index) override;
    void DeselectOtherShopItems(ItemType type, int32_t index) override;
    const std::vector<platform::Ref<ShopItem>>& SkinShopItems() const { return skinShopItems; }
    const std::vector<platform::Ref<ShopItem>>& WeaponShopItems() const { return weaponShopItems; }

    // Settings.
    void SetSfxSettings();
    void SetMusicSettings();
    void SetVibrateSettings();

    // Read by the simulator and the tests.
    platform::Text* LabelByName(std::string_view field) const;
    Torvane::Player& PlayerFighter() const;

private:
    void UpdateUpgrader();
    // Pays the price when the coins cover it and applies the upgrade; logs the advertisement line otherwise.
    void BuyUpgrade(int32_t (UpgradableData::*price)(), void (GameManager::*apply)(UpgradableData&));
    // Both share the signature BuyUpgrade expects for its apply argument, so they must change
    // together.
    void OnHealthUpgrade(UpgradableData& ug_data);
    void OnPowerUpgrade(UpgradableData& ug_data);
    LevelData& CurrentLevel() const;
    std::string LevelNumberText() const;
    void ColourGameOverPhases(int32_t count);  // the first `count` dots of the game-over phase row

    platform::AssetRef<Torvane::ResourcesManager> resourcesManager;
    platform::Ref<platform::VirtualCamera> virtualCamera_main;
    platform::Ref<platform::VirtualCamera> virtualCamera_player;
    platform::Ref<platform::VirtualCamera> virtualCamera_agent;
    // Not bound to content: Init fetches it from virtualCamera_main, and ShakeCam throws while it
    // is empty.
    platform::Ref<platform::CameraNoise> mainCamNoise;
    float camShakeamplitude = 0.5f;
    float camShakefrequency = 2;
    float camShakeDuration = 2;
    platform::Ref<Torvane::Agent> agent;
    platform::Ref<Torvane::Player> player;
    platform::Ref<platform::Transform> environmentHolder;
    // The master switch for SetTimeScale; while false, neither slowing nor resetting touches the
    // clock.
    bool slowMotion = false;
    float slowMoScale = 0.5f;
    // How long the slow speed is held, in real seconds, not counting the 0.25 second easing at
    // either end.
    float slowmoDuration = 0.5f;
    // Callers address effects and sounds by position in these tables, so reordering entries
    // changes what is played. OnPlayerRevive, for one, stops effect 1.
    std::vector<FX_Data> inGameFX;
    platform::Ref<platform::AudioSource> sfxSource;
    std::vector<SFX_Data> inGameSFX;
    platform::Ref<platform::Text> cointext;
    platform::Ref<platform::Text> levelText;
    platform::Color PhaseReachedColor{1, 1, 1, 1};
    std::vector<platform::Ref<platform::Image>> phaseIndicators;
    platform::Ref<platform::GameObject> healthPrice;
    platform::Ref<platform::GameObject> healthWatchAD;
    platform::Ref<platform::Text> healthPriceText;
    platform::Ref<platform::GameObject> powerPrice;
    platform::Ref<platform::GameObject> powerWatchAD;
    platform::Ref<platform::Text> powerPriceText;
    // The figures on the upgrade buttons: health or power now and after the next purchase.
    platform::Ref<platform::Text> healthFigureText;
    platform::Ref<platform::Text> powerFigureText;
    platform::Ref<platform::Image> ArrowImg;
    float arrowFadDur = 0.35f;
    float arrowScaleEndValue = 1.35f;
    float arrowScaleDur = 0.35f;
    platform::AssetRef<platform::Template> shopItemTemplate;
    platform::Ref<platform::Transform> shopPreviewContentHolder;
    platform::Ref<platform::Transform> skinsContentHolder;
    // Entry i stands for record i of the skins list, and weaponShopItems pairs with the weapons
    // list in the same way. MatchRewards depends on this when it unlocks by index.
    std::vector<platform::Ref<ShopItem>> skinShopItems;
    std::vector<platform::Ref<platform::GameObject>> skinShopPreviewItems;
    platform::Ref<platform::Transform> weaponsContentHolder;
    std::vector<platform::Ref<ShopItem>> weaponShopItems;
    std::vector<platform::Ref<platform::GameObject>> weaponShopPreviewItems;
    platform::Ref<platform::GameObject> gameOverButton_continue;
    platform::Ref<platform::GameObject> gameOverButton_watchAd;
    platform::Ref<platform::Text> gameOverCurLevel_Text;
    // Needs at least maxLevelPhases images, since a cleared level colours that many.
    std::vector<platform::Ref<platform::Image>> gameOverPhaseIndicators;
    platform::Ref<platform::Text> coinsRewardText;
    platform::Ref<platform::Text> winText;
    platform::Ref<platform::Image> rewardItemBgImg;
    // Its fill amount is both the shown progress and the starting value of the reward animation.
    platform::Ref<platform::Image> rewardItemFillImg;
    platform::Ref<platform::ParticleSystem> rewardItemUnlockedFX;
    platform::Ref<RewardItemClaimer> rewardItemClaimbtn;
    platform::Ref<platform::GameObject> rewardItemsView;
    // Beside the reward item's icon: the item's name and the phases won toward its unlock ("4/10").
    platform::Ref<platform::Text> rewardItemNameText;
    platform::Ref<platform::Text> rewardItemProgressText;
    platform::Ease rewardCoinAnimEase = platform::Ease::InQuad;
    float rewardCoinAnimDuration = 0.3f;
    // The first coin's wait; each following coin adds the increment. With the defaults the first
    // three start after 0.3, 0.35 and 0.4 seconds.
    float rewardCoinAnimDelay = 0.3f;
    float rewardCoinAnimDelayIncrement = 0.05f;
    platform::Vector2 rewardCoinsPosRadius{100, 150};
    std::vector<float> rewardCoinsAnimAngles;
    std::vector<platform::Ref<RewardCoinImg>> rewardCoins_Objs;
    bool animateCoinText = false;
    float coinTextAnimDuration = 0.35f;
    float coinTextAnimDelay = 0.15f;
    // These flags belong to this controller and are not saved with the progress records.
    bool gameStarted = false;
    bool hasRevived = false;
    bool gameOver = false;
    // Held by value, so it lives exactly as long as the controller. Init sets it up before
    // starting its tutorial routine.
    SettingsManager settingsManager;
    bool shopIsInit = false;
    bool shopPreviewsBuilt = false;  // BuildShopPreviews has run
};

}  // namespace Torvane
