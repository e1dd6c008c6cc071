// The settings screen's toggles (sound effects, vibration, music) and the once-per-device tutorial. A plain
// record held inside the match controller and authored with it. Sound effects and vibration are flags of the
// data asset; music is a stored setting of its own (MusicOn_Key, on until the player turns it off).
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
template <class T>
class TypeBuilder;
class Text;
class Image;
class AudioMixer;
}  // namespace platform

namespace Torvane {

class SettingsManager {
public:
    static constexpr const char* kRecordName = "SettingsManager";
    static void Describe(platform::TypeBuilder<SettingsManager>& t);

    void Init();  // shows the stored settings and applies the sound and music settings to the mixer
    platform::Routine ShowTutorial();
    void SetSfxSettings();
    void SetVibrateSettings();
    void SetMusicSettings();

private:
    void UpdateSfxSettingsUI(bool on);
    void UpdateVibrateSettingsUI(bool on);
    void UpdateMusicSettingsUI(bool on);  // also sets "Music Volume": 0 dB on, -80 dB off
    // The game's one mixer, whose exposed "Sfx Volume" and "Music Volume" set the sound effects' and the
    // music's levels; its routing is authored on the scene's MixerSetup.
    static platform::AudioMixer& Mixer();

    platform::Color onColor{1, 1, 1, 1};
    platform::Color offColor{0.5f, 0.5f, 0.5f, 1};
    platform::Ref<platform::Text> sfxText;
    platform::Ref<platform::Text> vibrateText;
    platform::Ref<platform::Image> sfxImg;
    platform::Ref<platform::Image> vibrateImg;
    platform::Ref<platform::Text> musicText;
    platform::Ref<platform::Image> musicImg;
    bool musicOn = true;  // the value stored under MusicOn_Key when the key is missing
};

}  // namespace Torvane
