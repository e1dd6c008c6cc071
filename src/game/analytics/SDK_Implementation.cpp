/*
 * Keeps one analytics object alive across scene loads and passes its lifecycle on to the two
 * integrations it owns. The first to awake claims the static instance; a later one has its own
 * game object destroyed. Awake and Start reach adjustSDK before facebookSDK, while a pause goes to
 * facebookSDK alone.
 */
#include "game/analytics/SDK_Implementation.h"

#include "platform/content/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Torvane {

platform::WorldInstance<SDK_Implementation> SDK_Implementation::instance;

void SDK_Implementation::Describe(platform::TypeBuilder<SDK_Implementation>& t) {
    t.Field("facebookSDK", &SDK_Implementation::facebookSDK).Field("adjustSDK", &SDK_Implementation::adjustSDK);
}

void SDK_Implementation::AwakeInit() {
    if (instance) {
        platform::Destroy(gameObject());
    } else {
        instance = this;
        platform::DontDestroyOnLoad(gameObject());
    }
}

void SDK_Implementation::Awake() {
    AwakeInit();
    adjustSDK.IAwake();
    facebookSDK.IAwake();
    platform::Log::Info("Awake");
}

void SDK_Implementation::Start() {
    adjustSDK.IStart();
    facebookSDK.IStart();
    platform::Log::Info("Start");
}

void SDK_Implementation::OnApplicationPause(bool pause) { facebookSDK.OnPause(pause); }

}  // namespace Torvane
