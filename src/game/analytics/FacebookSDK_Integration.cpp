/*
 * Turns the game's milestones into named app events and keeps the app activated. IAwake
 * initializes the service or, if that is done already, activates at once; OnPause comes back to it
 * on resume. The Log methods share no state: each packs its arguments into a parameter list and
 * sends one event.
 */
#include "game/analytics/FacebookSDK_Integration.h"

#include "platform/services/Services.h"

namespace Torvane {

using platform::AppEvents;
using platform::EventParameters;

// Can run many times, from the facade's Awake and from each resume. On the first run activation
// waits in Init's callback, because the service is not initialized yet; later runs take the direct
// branch.
void FacebookSDK_Integration::IAwake() {
    if (AppEvents::IsInitialized())
        AppEvents::ActivateApp();
    else
        AppEvents::Init([] { AppEvents::ActivateApp(); });
}

// Acts on resume (false) and ignores the pause itself. Going through IAwake covers a resume that
// arrives before initialization has finished.
void FacebookSDK_Integration::OnPause(bool pauseStatus) {
    if (!pauseStatus) IAwake();
}

void FacebookSDK_Integration::LogLevelStartedEvent(int32_t level, int32_t round) {
    const EventParameters p{{"level", level}, {"Round", round}};
    AppEvents::LogAppEvent("Level Started", &p);
}

void FacebookSDK_Integration::LogLevelRestartEvent(int32_t level, int32_t round) {
    const EventParameters p{{"level", level}, {"Round", round}};
    AppEvents::LogAppEvent("Level Restart", &p);
}

void FacebookSDK_Integration::LogLevelFailedEvent(int32_t level, int32_t round) {
    const EventParameters p{{"level", level}, {"Round", round}};
    AppEvents::LogAppEvent("Level Failed", &p);
}

void FacebookSDK_Integration::LogLevelCompleteEvent(int32_t level) {
    const EventParameters p{{"level", level}};
    AppEvents::LogAppEvent("Level Complete", &p);
}

void FacebookSDK_Integration::LogUpgradePurchasedEvent(const std::string& upgrade) {
    const EventParameters p{{"upgrade", upgrade}};
    AppEvents::LogAppEvent("Upgrade Purchased", &p);
}

void FacebookSDK_Integration::LogContentUnlockedEvent(const std::string& content) {
    const EventParameters p{{"content", content}};
    AppEvents::LogAppEvent("Content Unlocked", &p);
}

// This milestone has no details, so a null pointer stands in for the parameter list.
void FacebookSDK_Integration::LogTutorialCompleteEvent() { AppEvents::LogAppEvent("Tutorial Complete", nullptr); }

void FacebookSDK_Integration::LogRoundStartedEvent(int32_t round) {
    const EventParameters p{{"round", round}};
    AppEvents::LogAppEvent("Round Started", &p);
}

void FacebookSDK_Integration::LogRoundCompleteEvent(int32_t round) {
    const EventParameters p{{"round", round}};
    AppEvents::LogAppEvent("Round Complete", &p);
}

void FacebookSDK_Integration::LogACTIONPerformedEvent(const std::string& action) {
    const EventParameters p{{"action", action}};
    AppEvents::LogAppEvent("ACTION Performed", &p);
}

}  // namespace Torvane
