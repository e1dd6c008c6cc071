// The app-events integration: activates the app and logs the game's milestones as app events.
#pragma once

#include <cstdint>
#include <string>

#include "game/analytics/ISDK_Integration.h"

namespace platform {
template <class T>
class TypeBuilder;
}

namespace Torvane {

// Held by value in SDK_Implementation, which forwards its calls here. It has no data members, so
// an instance carries nothing from one event to the next.
class FacebookSDK_Integration : public ISDK_Integration {
public:
    static constexpr const char* kRecordName = "FacebookSDK_Integration";
    // Empty because there is nothing to author, yet needed for registration as a record.
    static void Describe(platform::TypeBuilder<FacebookSDK_Integration>&) {}

    void IAwake() override;
    // Initialization already began in IAwake; the interface still demands an override.
    void IStart() override {}
    // Not part of ISDK_Integration, so the facade calls it on this concrete type.
    void OnPause(bool pauseStatus);

    void LogLevelStartedEvent(int32_t level, int32_t round);
    void LogLevelRestartEvent(int32_t level, int32_t round);
    void LogLevelFailedEvent(int32_t level, int32_t round);
    void LogLevelCompleteEvent(int32_t level);
    void LogUpgradePurchasedEvent(const std::string& upgrade);
    void LogContentUnlockedEvent(const std::string& content);
    void LogTutorialCompleteEvent();
    void LogRoundStartedEvent(int32_t round);
    void LogRoundCompleteEvent(int32_t round);
    void LogACTIONPerformedEvent(const std::string& action);
};

}  // namespace Torvane
