// The attribution integration: started once per app run with the app's token.
#pragma once

#include <string>

#include "game/analytics/ISDK_Integration.h"

namespace platform {
template <class T>
class TypeBuilder;
}

namespace Torvane {

class AdjustSDK_Integration : public ISDK_Integration {
public:
    static constexpr const char* kRecordName = "AdjustSDK_Integration";
    static void Describe(platform::TypeBuilder<AdjustSDK_Integration>& t);
    AdjustSDK_Integration();

    void IAwake() override {}
    void IStart() override;
    void InitAdjust(const std::string& adjustAppToken);

private:
    std::string token;  // the build setting TORVANE_ATTRIBUTION_TOKEN unless authored otherwise
};

}  // namespace Torvane
