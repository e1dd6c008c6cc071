// The settings screen's two toggles (sound effects, vibration) and the once-per-device tutorial. A plain
// record held inside the match controller and authored with it.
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

    void Init();  // shows the stored flags and applies the sound flag to the mixer
    platform::Routine ShowTutorial();
    void SetSfxSettings();
    void SetVibrateSettings();

private:
    void UpdateSfxSettingsUI(bool on);
    void UpdateVibrateSettingsUI(bool on);
    // The game's one mixer, whose exposed "Sfx Volume" sets the sound effects' level; its routing is authored
    // on the scene's MixerSetup.
    static platform::AudioMixer& SfxMixer();

    platform::Color onColor{1, 1, 1, 1};
    platform::Color offColor{0.5f, 0.5f, 0.5f, 1};
    platform::Ref<platform::Text> sfxText;
    platform::Ref<platform::Text> vibrateText;
    platform::Ref<platform::Image> sfxImg;
    platform::Ref<platform::Image> vibrateImg;
};

}  // namespace Torvane
