/*
 * Keeps the sound, vibration and music switches in step across saved state, labels and mixer. Init
 * pushes the current values out; each toggle reads its value, inverts it, writes it back and
 * passes the same result to its update method. Sound and vibration live in the shared data asset,
 * while music uses its own stored key.
 */
#include "game/settings/SettingsManager.h"

#include "game/analytics/SDK_Implementation.h"
#include "game/progression/ResourcesManager.h"
#include "game/progression/StoredValue.h"
#include "game/shared/IGameManager.h"
#include "game/shared/StaticStrings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Fields.h"
#include "platform/core/UIEvents.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

namespace Torvane {

void SettingsManager::Describe(platform::TypeBuilder<SettingsManager>& t) {
    // musicOn is not listed, so content cannot set it and it starts as true from its initializer.
    t.Field("onColor", &SettingsManager::onColor)
        .Field("offColor", &SettingsManager::offColor)
        .Field("sfxText", &SettingsManager::sfxText)
        .Field("vibrateText", &SettingsManager::vibrateText)
        .Field("sfxImg", &SettingsManager::sfxImg)
        .Field("vibrateImg", &SettingsManager::vibrateImg)
        .Field("musicText", &SettingsManager::musicText)
        .Field("musicImg", &SettingsManager::musicImg);
}

namespace {
// Needs a registered controller: Instance() is empty before that, so Init and the toggles must run
// later.
SettingsData& Flags() { return IGameManager::Instance()->ResourcesManager().SettingsData(); }
}  // namespace

void SettingsManager::Init() {
    UpdateSfxSettingsUI(Flags().SfxOn());
    UpdateVibrateSettingsUI(Flags().ViberateOn());
    // On a first run the key is missing, so this read also saves musicOn as true.
    UpdateMusicSettingsUI(ReadStored(StaticStrings::MusicOn_Key, musicOn));
}

platform::Routine SettingsManager::ShowTutorial() {
    co_await platform::NextFrame();
    if (!Flags().HasViewedTutorial()) {
        // Set before the broadcast, so a listener that starts this routine again finds the
        // tutorial already viewed.
        Flags().HasViewedTutorial(true);
        platform::UIEvents::Broadcast(StaticStrings::VeiwTutorial_Event);
        SDK_Implementation::instance->TutorialComplete();
    }
}

void SettingsManager::SetSfxSettings() {
    const bool on = !Flags().SfxOn();
    Flags().SfxOn(on);
    UpdateSfxSettingsUI(on);
}

void SettingsManager::SetVibrateSettings() {
    const bool on = !Flags().ViberateOn();
    Flags().ViberateOn(on);
    UpdateVibrateSettingsUI(on);
}

void SettingsManager::SetMusicSettings() {
    // With no key stored, the read saves and returns true, so the first press writes false and
    // shows "MUSIC: OFF".
    const bool on = !ReadStored(StaticStrings::MusicOn_Key, musicOn);
    WriteStored(StaticStrings::MusicOn_Key, musicOn, on);
    UpdateMusicSettingsUI(on);
}

void SettingsManager::UpdateSfxSettingsUI(bool on) {
    sfxText->SetColor(on ? onColor : offColor);
    sfxImg->SetColor(on ? onColor : offColor);
    sfxText->SetText(on ? "SFX: ON" : "SFX: OFF");
    // 0 dB leaves the level unchanged and -80 dB cuts the amplitude to 1/10000. Sources are turned
    // down, not stopped.
    Mixer().SetFloat(StaticStrings::SFXVolume_Param, on ? 0.0f : -80.0f);
}

platform::AudioMixer& SettingsManager::Mixer() {
    // Looked up on each call, so it follows the current world.
    return platform::World::Current().GetSystem<platform::AudioSystem>().mixer();
}

void SettingsManager::UpdateVibrateSettingsUI(bool on) {
    vibrateText->SetColor(on ? onColor : offColor);
    vibrateImg->SetColor(on ? onColor : offColor);
    vibrateText->SetText(on ? "VIBRATE: ON" : "VIBRATE: OFF");
}

void SettingsManager::UpdateMusicSettingsUI(bool on) {
    musicText->SetColor(on ? onColor : offColor);
    musicImg->SetColor(on ? onColor : offColor);
    musicText->SetText(on ? "MUSIC: ON" : "MUSIC: OFF");
    Mixer().SetFloat(StaticStrings::MusicVolume_Param, on ? 0.0f : -80.0f);
}

}  // namespace Torvane
