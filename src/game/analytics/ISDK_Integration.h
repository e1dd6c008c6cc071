// A service integration owned by the analytics facade.
#pragma once

namespace Torvane {

class ISDK_Integration {
public:
    virtual ~ISDK_Integration() = default;
    virtual void IAwake() = 0;  // when the facade is created
    virtual void IStart() = 0;  // when the facade starts
};

}  // namespace Torvane
