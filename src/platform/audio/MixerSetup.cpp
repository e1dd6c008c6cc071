/*
 * Carries the scene's list of parameter and group names to the world's mixer when the component
 * awakes, creating the audio system and any missing group on the way. Values set earlier for a
 * listed name take effect then.
 */
#include "platform/audio/MixerSetup.h"

#include "platform/audio/AudioSystem.h"
#include "platform/content/Fields.h"

namespace platform {

void MixerParameter::Describe(TypeBuilder<MixerParameter>& t) {
    t.Field("parameter", &MixerParameter::parameter).Field("group", &MixerParameter::group);
}

void MixerSetup::Describe(TypeBuilder<MixerSetup>& t) { t.Field("exposed", &MixerSetup::exposed_); }

void MixerSetup::Awake() {
    AudioMixer& mixer = gameObject().world().GetSystem<AudioSystem>().mixer();
    for (const auto& p : exposed_) mixer.ExposeGroupVolume(p.parameter, p.group);
}

void RegisterMixerSetupTypes() {
    RegisterRecord<MixerParameter>();
    RegisterComponent<MixerSetup>("MixerSetup");
}

}  // namespace platform
