// The match controller's start-up, match flow, payouts and revive.
#include "game/match/GameManager.h"

#include "game/analytics/SDK_Implementation.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/combat/Weapon.h"
#include "game/shared/Saturating.h"
#include "game/shared/StaticStrings.h"
#include "platform/animation/Animator.h"
#include "platform/app/App.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/content/Fields.h"
#include "platform/core/UIEvents.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace Torvane {

// Runs one match from scene start to its result. Start registers the controller and Init builds
// the level, the opponent, the shop and the power bars; StartGame then opens the fight once.
// OnGameOver closes it, writes the result to the progress records inside one save transaction and
// broadcasts the matching UI event, with UpdateLevel doing the win's share. Two flags steer the
// rest: gameOver blocks a second result until a revive clears it, and hasRevived turns a later
// revive into a scene load. Levels are stored counting from zero and shown counting from one.
platform::WorldInstance<GameManager> GameManager::instance;

// Lives with the concrete class because the interface needs GameManager::instance to answer;
// callers get the controller typed as IGameManager.
platform::Ref<IGameManager> IGameManager::Instance() { return GameManager::instance.Get(); }

// Binds names to members for content and UI. The strings are the contract: renaming a member is
// harmless here, but changing a string, even the odd "UprgradePower", breaks whatever content
// refers to it. A Range limits the field registered just before it, so the two must stay together
// when lines are moved.
void GameManager::Describe(platform::TypeBuilder<GameManager>& t) {
    t.Field("resourcesManager", &GameManager::resourcesManager)
        .Field("virtualCamera_main", &GameManager::virtualCamera_main)
        .Field("virtualCamera_player", &GameManager::virtualCamera_player)
        .Field("virtualCamera_agent", &GameManager::virtualCamera_agent)
        .Field("camShakeamplitude", &GameManager::camShakeamplitude)
        .Range(0, 2)
        .Field("camShakefrequency", &GameManager::camShakefrequency)
        .Range(0, 2)
        .Field("camShakeDuration", &GameManager::camShakeDuration)
        .Range(0, 2)
        .Field("agent", &GameManager::agent)
        .Field("player", &GameManager::player)
        .Field("environmentHolder", &GameManager::environmentHolder)
        .Field("slowMotion", &GameManager::slowMotion)
        .Field("slowMoScale", &GameManager::slowMoScale)
        .Range(0, 1)
        .Field("slowmoDuration", &GameManager::slowmoDuration)
        .Range(0, 1)
        .Field("inGameFX", &GameManager::inGameFX)
        .Field("sfxSource", &GameManager::sfxSource)
        .Field("inGameSFX", &GameManager::inGameSFX)
        .Field("cointext", &GameManager::cointext)
        .Field("levelText", &GameManager::levelText)
        .Field("PhaseReachedColor", &GameManager::PhaseReachedColor)
        .Field("phaseIndicators", &GameManager::phaseIndicators)
        .Field("healthPrice", &GameManager::healthPrice)
        .Field("healthWatchAD", &GameManager::healthWatchAD)
        .Field("healthPriceText", &GameManager::healthPriceText)
        .Field("powerPrice", &GameManager::powerPrice)
        .Field("powerWatchAD", &GameManager::powerWatchAD)
        .Field("powerPriceText", &GameManager::powerPriceText)
        .Field("healthFigureText", &GameManager::healthFigureText)
        .Field("powerFigureText", &GameManager::powerFigureText)
        .Field("ArrowImg", &GameManager::ArrowImg)
        .Field("arrowFadDur", &GameManager::arrowFadDur)
        .Field("arrowScaleEndValue", &GameManager::arrowScaleEndValue)
        .Field("arrowScaleDur", &GameManager::arrowScaleDur)
        .Field("shopItemTemplate", &GameManager::shopItemTemplate)
        .Field("shopPreviewContentHolder", &GameManager::shopPreviewContentHolder)
        .Field("skinsContentHolder", &GameManager::skinsContentHolder)
        .Field("weaponsContentHolder", &GameManager::weaponsContentHolder)
        .Field("gameOverButton_continue", &GameManager::gameOverButton_continue)
        .Field("gameOverButton_watchAd", &GameManager::gameOverButton_watchAd)
        .Field("gameOverCurLevel_Text", &GameManager::gameOverCurLevel_Text)
        .Field("gameOverPhaseIndicators", &GameManager::gameOverPhaseIndicators)
        .Field("coinsRewardText", &GameManager::coinsRewardText)
        .Field("winText", &GameManager::winText)
        .Field("rewardItemBgImg", &GameManager::rewardItemBgImg)
        .Field("rewardItemFillImg", &GameManager::rewardItemFillImg)
        .Field("rewardItemUnlockedFX", &GameManager::rewardItemUnlockedFX)
        .Field("rewardItemClaimbtn", &GameManager::rewardItemClaimbtn)
        .Field("rewardItemsView", &GameManager::rewardItemsView)
        .Field("rewardItemNameText", &GameManager::rewardItemNameText)
        .Field("rewardItemProgressText", &GameManager::rewardItemProgressText)
        .Field("rewardCoinAnimEase", &GameManager::rewardCoinAnimEase)
        .Field("rewardCoinAnimDuration", &GameManager::rewardCoinAnimDuration)
        .Range(0.2, 1)
        .Field("rewardCoinAnimDelay", &GameManager::rewardCoinAnimDelay)
        .Range(0, 1)
        .Field("rewardCoinAnimDelayIncrement", &GameManager::rewardCoinAnimDelayIncrement)
        .Range(0, 1)
        .Field("rewardCoinsPosRadius", &GameManager::rewardCoinsPosRadius)
        .Field("rewardCoinsAnimAngles", &GameManager::rewardCoinsAnimAngles)
        .Field("rewardCoins_Objs", &GameManager::rewardCoins_Objs)
        .Field("animateCoinText", &GameManager::animateCoinText)
        .Field("coinTextAnimDuration", &GameManager::coinTextAnimDuration)
        .Range(0, 1.5)
        .Field("coinTextAnimDelay", &GameManager::coinTextAnimDelay)
        .Range(0, 1.5)
        .Field("settingsManager", &GameManager::settingsManager)
        // UI bindings.
        .Operation("StartGame", [](GameManager& gm, const std::string&) { gm.StartGame(true); })
        .Operation("LoadLevel", &GameManager::LoadLevel)
        .Operation("OnPlayerRevive", &GameManager::OnPlayerRevive)
        .Operation("AnimateRewardCoins", &GameManager::AnimateRewardCoins)
        .Operation("UpgradeHealth", &GameManager::UpgradeHealth)
        .Operation("UprgradePower", &GameManager::UprgradePower)
        .Operation("SetSfxSettings", &GameManager::SetSfxSettings)
        .Operation("SetVibrateSettings", &GameManager::SetVibrateSettings)
        .Operation("SetMusicSettings", &GameManager::SetMusicSettings);
}

// Registration comes before Init so that code reached during set-up can already find the
// controller through IGameManager::Instance. An instance registered earlier is kept.
void GameManager::Start() {
    if (!instance) instance = this;
    Init();
}

Torvane::Agent& GameManager::Agent() const { return *agent; }
Torvane::Player& GameManager::PlayerFighter() const { return *player; }

// Returns the stored record itself, not a copy, so PhaseNo written through it changes the player's
// progress. The answer follows SelectedLevel: after UpdateLevel advances that index, a new call
// gives the next level, while a reference taken earlier still means the level played.
LevelData& GameManager::CurrentLevel() const {
    auto& rm = *resourcesManager;
    return platform::At(rm.Levels(), rm.SelectedLevel(), "the levels (stored SelectedLevel)");
}

// Turns the zero-based index into the number shown to the player: a stored 0 reads "1".
std::string GameManager::LevelNumberText() const { return std::to_string(resourcesManager->SelectedLevel() + 1); }

// The order matters. The camera noise is fetched first because its gains are zeroed further down
// and ShakeCam throws without it. The power sliders come last because they read both fighters'
// weapons, which must exist by then.
void GameManager::Init() {
    SetTimeScale(true);
    mainCamNoise = virtualCamera_main->GetNoise();
    InitLevel();
    InitAgent();
    settingsManager.Init();
    StartRoutine("ShowTutorial", settingsManager.ShowTutorial());
    UpdateUpgrader();
    InitShop();
    InitRewardCoinsImg();
    // Zero gains keep the main camera still until ShakeCam raises them.
    mainCamNoise->m_AmplitudeGain = 0;
    mainCamNoise->m_FrequencyGain = 0;
    SetAgentsPowerSliders();
}

// Reads the stored progress and shows it: label, analytics, scenery under environmentHolder and
// the phase row. It changes no progress itself.
void GameManager::InitLevel() {
    LevelData& level = CurrentLevel();
    levelText->SetText("LEVEL " + LevelNumberText());
    SDK_Implementation::instance->LevelStarted(resourcesManager->SelectedLevel() + 1, level.PhaseNo());
    SDK_Implementation::instance->RoundStarted(level.PhaseNo());
    platform::Instantiate(level.ObjectTemplate(), environmentHolder.Get());
    // PhaseNo counts the phases already won, so it is also the number of dots to colour: 3 colours
    // dots 0, 1 and 2, and a fresh level with 0 colours none. The row needs at least that many
    // images.
    const int32_t phase = level.PhaseNo();
    for (int32_t i = 0; i < phase; ++i)
        platform::At(phaseIndicators, i, "the in-match phase row")->SetColor(PhaseReachedColor);
}

// Builds the opponent from the record the level picks out of the agents list, with health and
// power taken from the upgradable data, which UpdateLevel raises after each win.
void GameManager::InitAgent() {
    LevelData& level = CurrentLevel();
    int32_t weaponIndex = 0;
    // weaponIndex passes through GetAgent before agent->Init receives it, so this call has to come
    // first.
    AgentData& record = level.GetAgent(resourcesManager->Agents(), weaponIndex);
    platform::GameObject& model = platform::Instantiate(record.ObjectTemplate(), &agent->transform());
    auto& upgradable = resourcesManager->UpgradableData();
    agent->Init(model, *player, record.Sex(), upgradable.Health_Agent(), weaponIndex, upgradable.Power_Agent(),
                record.Icon());
    // The camera follows the animator, so this waits until Init has been given the new model.
    virtualCamera_agent->SetLookAt(&agent->Anim()->transform());
}

// Can run again whenever the skin changes: the old model is destroyed before the new one is
// spawned under the player, so two bodies never hang on one fighter. The figures are read afresh
// from the upgradable data, so a repeat call also hands Init the current health and power.
void GameManager::SetPlayer() {
    if (platform::GameObject* old = player->Model()) platform::Destroy(*old);
    SkinData& skin =
        platform::At(resourcesManager->Skins(), resourcesManager->SelectedSkin(), "the skins (stored SelectedSkin)");
    platform::GameObject& model = platform::Instantiate(skin.ObjectTemplate(), &player->transform());
    auto& upgradable = resourcesManager->UpgradableData();
    player->Init(model, *agent, skin.Sex(), upgradable.Health_Player(), upgradable.Power_Player(), skin.Icon());
}

// Gives both bars the stronger weapon's power as their maximum, so equal lengths mean equal power.
// With 40 against 55, both bars run to 55 and the weaker one fills at most 40/55 of its length.
// Both fighters must hold a weapon, and the call has to be repeated when either power changes.
void GameManager::SetAgentsPowerSliders() {
    const float m = static_cast<float>(std::max(player->Weapon()->Power(), agent->Weapon()->Power()));
    player->PowerSlider()->SetMaxValue(m);
    agent->PowerSlider()->SetMaxValue(m);
}

// Passing false does nothing and cannot stop a running match, and a repeat call is ignored.
// Listeners of OnGameStart run before the flag is set, so StartGame() still reads false inside
// them.
void GameManager::StartGame(bool value) {
    if (!value || gameStarted) return;
    OnGameStart.Invoke();
    gameStarted = true;
}

// Ends the match for either result. Both branches play the winner's pose, switch to the winner's
// camera, update the records and choose the event; the shared tail commits, broadcasts and
// refreshes the coin total.
void GameManager::OnGameOver(bool win) {
    // Both fighters can fall within one death delay; only the first game-over call ends the match.
    if (gameOver) return;
    // Set before anything is paid, so a second call arriving during the work below returns at
    // once. OnPlayerRevive clears it again.
    gameOver = true;
    // Everything the result writes (coins, reward, phase, level, opponent strength, unlocks) is one commit, made
    // before the screen shows it: a restart finds the match played or not played, never half paid.
    platform::SaveStore::Transaction result(platform::CurrentSaveStore());
    // The victory pose cuts the winner's attack before its clip can switch the blade off; a live blade left
    // over would strike the revived player.
    player->CutAttack();
    // The loser's attack is cut as well, so neither fighter carries a live blade into the result
    // screen.
    agent->CutAttack();
    const char* event;
    if (win) {
        player->Anim()->CrossFade(StaticStrings::GetGameOverAnim(), player->AnimCrossFadeTime());
        // Reported before UpdateLevel, which raises PhaseNo and may move SelectedLevel on;
        // afterwards the analytics would name the wrong phase.
        SDK_Implementation::instance->RoundComplete(CurrentLevel().PhaseNo());
        virtualCamera_player->gameObject().SetActive(true);
        virtualCamera_agent->gameObject().SetActive(false);
        virtualCamera_main->gameObject().SetActive(false);
        UpdateLevel();
        event = StaticStrings::OnGameOverWin_Event;
    } else {
        SDK_Implementation::instance->LevelFailed(resourcesManager->SelectedLevel() + 1, CurrentLevel().PhaseNo());
        // The revive is spent, so the screen offers the continue button in place of the
        // advertisement one.
        if (hasRevived) {
            gameOverButton_continue->SetActive(true);
            gameOverButton_watchAd->SetActive(false);
        }
        // The player's cross-fade time serves both fighters here.
        agent->Anim()->CrossFade(StaticStrings::GetGameOverAnim(), player->AnimCrossFadeTime());
        auto& rm = *resourcesManager;
        // SaturatingAdd holds the total at the type's limit where a plain addition would overflow
        // into a negative balance.
        rm.Coins(SaturatingAdd(rm.Coins(), rm.Upgrader().CoinsIncrementLose()));
        coinsRewardText->SetText(platform::Format("REWARD: {0}  {1}", StaticStrings::CoinIconTag,
                                                  std::to_string(rm.UpgradableData().Coins_Reward())));
        // The lose screen shows the level just played and how far it got, as the win screen does.
        gameOverCurLevel_Text->SetText(platform::Format("{0}", LevelNumberText()));
        // A defeat leaves PhaseNo as it was, so the row shows the phases won before this fight.
        ColourGameOverPhases(CurrentLevel().PhaseNo());
        virtualCamera_agent->gameObject().SetActive(true);
        virtualCamera_player->gameObject().SetActive(false);
        virtualCamera_main->gameObject().SetActive(false);
        event = StaticStrings::OnGameOverLose_Event;
    }
    // Comes before the broadcast, so listeners run with the result already saved.
    result.Commit();
    platform::UIEvents::Broadcast(event);
    cointext->SetText(
        platform::Format("{0}  {1}", StaticStrings::CoinIconTag, std::to_string(resourcesManager->Coins())));
}

// Applies a win to the progress records and the win screen. OnGameOver calls it inside the open
// save transaction, which is what makes these separate writes land together. Many steps read a
// value that a later step changes, so the order below is part of the result.
void GameManager::UpdateLevel() {
    auto& rm = *resourcesManager;
    LevelData& level = CurrentLevel();
    // Sets the bar to the phases won before this fight, the starting point for the animation in
    // SetRewardedItemInfo. Going from phase 3 to 4, it starts at 0.3 and grows to 0.4.
    rewardItemFillImg->SetFillAmount(static_cast<float>(level.PhaseNo()) * 0.1f);
    auto& upgradable = rm.UpgradableData();
    rm.Coins(SaturatingAdd(rm.Coins(), upgradable.Coins_Reward()));
    coinsRewardText->SetText(
        platform::Format("REWARD: {0}  {1}", StaticStrings::CoinIconTag, std::to_string(upgradable.Coins_Reward())));
    // Raised after the payout and its label, so this win pays the old reward and the next one the
    // larger. With a reward of 50 and an increment of 10, the player gets 50 now and 60 next time.
    upgradable.Coins_Reward(SaturatingAdd(upgradable.Coins_Reward(), rm.Upgrader().CoinsRewardIncrementWin()));
    rewardItemClaimbtn->Button().SetActive(false);
    level.PhaseNo(level.PhaseNo() + 1);
    winText->SetText("YOU WIN!");
    const int32_t p = level.PhaseNo();
    // The next opponent grows with each phase won, not just with each level; InitAgent reads these
    // figures when it builds the next match.
    upgradable.Health_Agent(SaturatingAdd(upgradable.Health_Agent(), rm.Upgrader().HealthIncrement_Agent()));
    upgradable.Power_Agent(SaturatingAdd(upgradable.Power_Agent(), rm.Upgrader().PowerIncrememt_Agent()));
    // Written while SelectedLevel still points at the level just played; after the advance below
    // it would show the next number.
    gameOverCurLevel_Text->SetText(platform::Format("{0}", LevelNumberText()));
    SetRewardedItemInfo(p);
    int32_t count;
    if (level.LevelComplete()) {
        // Has to run before SelectedLevel moves on, because the reward lookup matches unlock
        // levels against the selected level. Passing maxLevelPhases is what triggers the unlock.
        SetRewardedItemInfo(maxLevelPhases);
        rm.SelectedLevel(rm.SelectedLevel() + 1);
        winText->SetText("LEVEL CLEARED!");
        rewardItemClaimbtn->Button().SetActive(true);
        count = maxLevelPhases;
        // Past the last level the game starts over. With 5 levels, clearing index 4 gives 5, which
        // is out of range, so it becomes 0 and the completion marks are cleared for another round.
        if (rm.SelectedLevel() >= static_cast<int32_t>(rm.Levels().size())) {
            rm.SelectedLevel(0);
            for (auto& l : rm.Levels()) l.LevelComplete(false);
        }
    } else {
        count = p;
    }
    ColourGameOverPhases(count);
}

// Colours dots but never restores one, so a smaller count later in the same scene leaves the extra
// dots coloured.
void GameManager::ColourGameOverPhases(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        platform::At(gameOverPhaseIndicators, i, "the game-over phase row")->SetColor(PhaseReachedColor);
}

void GameManager::LoadLevel(const std::string& level) { gameObject().world().LoadScene(level); }

// Grants one revive per controller. The first call resumes the fight in place and ignores the
// scene name; later calls load that scene instead.
void GameManager::OnPlayerRevive(const std::string& level) {
    if (hasRevived) {
        gameObject().world().LoadScene(level);
        return;
    }
    platform::UIEvents::Broadcast(StaticStrings::OnPlayerRevive_Event);
    virtualCamera_player->gameObject().SetActive(false);
    virtualCamera_agent->gameObject().SetActive(false);
    virtualCamera_main->gameObject().SetActive(true);
    StopFX(1, platform::Vector3::Zero(), platform::Quaternion::Identity(), nullptr, true);
    // Reopens the guard in OnGameOver; without this the resumed fight could not be ended.
    gameOver = false;
    player->OnRevive();
    agent->OnRevive();
    // From here on a defeat shows the continue button, and another revive request loads the scene.
    hasRevived = true;
    SDK_Implementation::instance->ACTIONPerformed("Player Revived");
}

// Names are matched exactly and follow the field names in Describe. An unknown name gives null, so
// callers must check the result.
platform::Text* GameManager::LabelByName(std::string_view field) const {
    if (field == "cointext") return cointext.Get();
    if (field == "levelText") return levelText.Get();
    if (field == "coinsRewardText") return coinsRewardText.Get();
    if (field == "winText") return winText.Get();
    if (field == "gameOverCurLevel_Text") return gameOverCurLevel_Text.Get();
    if (field == "healthPriceText") return healthPriceText.Get();
    if (field == "powerPriceText") return powerPriceText.Get();
    if (field == "healthFigureText") return healthFigureText.Get();
    if (field == "powerFigureText") return powerFigureText.Get();
    if (field == "rewardItemNameText") return rewardItemNameText.Get();
    if (field == "rewardItemProgressText") return rewardItemProgressText.Get();
    return nullptr;
}

}  // namespace Torvane
