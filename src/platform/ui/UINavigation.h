// The navigation table that shows and hides screens when a named UI event (platform/core/UIEvents.h) is
// broadcast.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace platform {

template <class T>
class TypeBuilder;

struct NavigationEntry {
    static constexpr const char* kRecordName = "NavigationEntry";
    static void Describe(TypeBuilder<NavigationEntry>& t);
    std::string event;                  // the named UI event
    std::vector<Ref<GameObject>> show;  // screens activated
    std::vector<Ref<GameObject>> hide;  // screens deactivated (before the shown ones are activated)
};

class UINavigation : public Component {
public:
    static void Describe(TypeBuilder<UINavigation>& t);
    void OnEnable() override;
    void OnDisable() override;
    void Receive(const std::string& event);
    const std::vector<NavigationEntry>& entries() const { return entries_; }

private:
    std::vector<NavigationEntry> entries_;
};

}  // namespace platform
