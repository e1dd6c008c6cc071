// The listeners of named UI events: app-wide ones in a list of their own, receivers per world.
#include "platform/core/UIEvents.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/World.h"

namespace platform {

namespace {

struct ListenerEntry {
    int id;
    UIEvents::Listener fn;
};
std::vector<ListenerEntry>& Listeners() {
    static std::vector<ListenerEntry> listeners;
    return listeners;
}

class UIEventReceivers : public System {
public:
    explicit UIEventReceivers(World&) {}
    FramePhase Phase() const override { return FramePhase::Cameras; }
    void Step() override {}
    std::vector<std::pair<const void*, UIEvents::Listener>> receivers;
};

}  // namespace

void UIEvents::Broadcast(const std::string& name) {
    // Copies: a listener or a receiver may add or remove others while the event is delivered.
    const auto listeners = Listeners();
    for (const auto& l : listeners) l.fn(name);
    const auto receivers = World::Current().GetSystem<UIEventReceivers>().receivers;
    for (const auto& r : receivers) r.second(name);
}

int UIEvents::AddListener(Listener listener) {
    static int next = 1;
    Listeners().push_back({next, std::move(listener)});
    return next++;
}

void UIEvents::RemoveListener(int id) {
    std::erase_if(Listeners(), [id](const ListenerEntry& e) { return e.id == id; });
}

void UIEvents::AddReceiver(World& world, const void* owner, Listener receiver) {
    world.GetSystem<UIEventReceivers>().receivers.emplace_back(owner, std::move(receiver));
}

void UIEvents::RemoveReceiver(World& world, const void* owner) {
    std::erase_if(world.GetSystem<UIEventReceivers>().receivers, [owner](const auto& r) { return r.first == owner; });
}

}  // namespace platform
