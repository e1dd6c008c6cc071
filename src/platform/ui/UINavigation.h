// Named UI events and the navigation table that shows and hides screens when one is broadcast.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace platform {

template <class T>
class TypeBuilder;

// Broadcasting is immediate: the listeners and the navigation tables act before Broadcast returns. Each world
// has listeners of its own: a broadcast in one world is never heard in another.
class UIEvents {
public:
    static void Broadcast(const std::string& name);                                          // on the current world
    static int AddListener(World& world, std::function<void(const std::string&)> listener);  // returns an id
    static void RemoveListener(World& world, int id);                                        // unknown ids are ignored
};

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
