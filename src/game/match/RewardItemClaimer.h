// The reward item's claim control. There is no claiming: a tap only writes a log line.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
template <class T>
class TypeBuilder;
class GameObject;
}  // namespace platform

namespace Torvane {

class RewardItemClaimer : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<RewardItemClaimer>& t);
    int32_t ItemIndex() const { return itemIndex; }
    void ItemIndex(int32_t value) { itemIndex = value; }
    platform::GameObject& Button() const;
    void Claim();

private:
    int32_t itemIndex = 0;
    platform::Ref<platform::GameObject> button;
};

}  // namespace Torvane
