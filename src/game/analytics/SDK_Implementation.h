// The analytics facade: one per app run, surviving scene loads; game code reports milestones through it.
#pragma once

#include <cstdint>
#include <string>

#include "game/analytics/AdjustSDK_Integration.h"
#include "game/analytics/FacebookSDK_Integration.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/WorldInstance.h"

namespace Torvane {

// Milestone calls are forwarded straight to facebookSDK. From this class adjustSDK gets its awake
// and start calls and no milestones, so a new milestone meant for both needs a second call here.
class SDK_Implementation : public platform::Component {
public:
    // It is set in Awake, so code that may run earlier has to test it before use.
    static platform::WorldInstance<SDK_Implementation>
        instance;  // the world's one live facade; empty until its first is created
    static void Describe(platform::TypeBuilder<SDK_Implementation>& t);

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool pause) override;

    // Nothing is filtered or remembered at this level: a caller that reports the same start twice
    // makes two calls to the integration.
    void LevelStarted(int32_t level, int32_t round) { facebookSDK.LogLevelStartedEvent(level, round); }
    void LevelFailed(int32_t level, int32_t round) { facebookSDK.LogLevelFailedEvent(level, round); }
    void LevelComplete(int32_t level) { facebookSDK.LogLevelCompleteEvent(level); }
    void UpgradePurchased(const std::string& upgrade) { facebookSDK.LogUpgradePurchasedEvent(upgrade); }
    void ContentUnlocked(const std::string& content) { facebookSDK.LogContentUnlockedEvent(content); }
    void TutorialComplete() { facebookSDK.LogTutorialCompleteEvent(); }
    void RoundStarted(int32_t round) { facebookSDK.LogRoundStartedEvent(round); }
    void RoundComplete(int32_t round) { facebookSDK.LogRoundCompleteEvent(round); }
    void ACTIONPerformed(const std::string& action) { facebookSDK.LogACTIONPerformedEvent(action); }

private:
    // Claims or gives up the instance; Awake runs it before either integration is awakened.
    void AwakeInit();

    FacebookSDK_Integration facebookSDK;
    AdjustSDK_Integration adjustSDK;
};

}  // namespace Torvane
