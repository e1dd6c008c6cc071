/*
 * Starts attribution when the facade starts: IStart hands the token, preset by the constructor and
 * replaceable through the described field, to InitAdjust, which creates the attribution
 * component's object in the current world and then starts the service with the filled config.
 */
#include "game/analytics/AdjustSDK_Integration.h"

#include "platform/content/Fields.h"
#include "platform/core/World.h"
#include "platform/services/Services.h"

namespace Torvane {

void AdjustSDK_Integration::Describe(platform::TypeBuilder<AdjustSDK_Integration>& t) {
    t.Field("token", &AdjustSDK_Integration::token);
}

AdjustSDK_Integration::AdjustSDK_Integration() : token(TORVANE_ATTRIBUTION_TOKEN) {}

void AdjustSDK_Integration::IStart() { InitAdjust(token); }

void AdjustSDK_Integration::InitAdjust(const std::string& adjustAppToken) {
    platform::AttributionConfig config;
    config.token = adjustAppToken;
    config.environment = "production";
    config.allowSuppressLogLevel = true;
    config.logLevel = "info";
    config.sendInBackground = true;
    platform::World::Current().CreateObject("Adjust").AddComponent<platform::AttributionComponent>();
    platform::Attribution::Start(config);
}

}  // namespace Torvane
