// The listeners and receivers of named UI events, kept by each world.
#include "platform/core/UIEvents.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/World.h"

namespace platform {

namespace {

// Keeps one world's UI event subscribers in a system whose own step does nothing. The static
// UIEvents functions fetch it from the world, then edit or walk its two lists. Listeners are
// removed by the number they were given, receivers by their owner's address, and Broadcast reaches
// the current world's lists only.
class UIEventReceivers : public System {
public:
    explicit UIEventReceivers(World&) {}
    FramePhase Phase() const override { return FramePhase::Cameras; }
    void Step() override {}
    std::vector<std::pair<int, UIEvents::Listener>> listeners;
    int nextListener = 1;
    std::vector<std::pair<const void*, UIEvents::Listener>> receivers;
};

}  // namespace

void UIEvents::Broadcast(const std::string& name) {
    // Copies: a listener or a receiver may add or remove others while the event is delivered.
    auto& world = World::Current().GetSystem<UIEventReceivers>();
    const auto listeners = world.listeners;
    for (const auto& l : listeners) l.second(name);
    // Copied only after the listeners have run, so a receiver that a listener adds hears this same
    // event, while a listener added during delivery waits for the next one.
    const auto receivers = world.receivers;
    for (const auto& r : receivers) r.second(name);
}

int UIEvents::AddListener(World& world, Listener listener) {
    auto& system = world.GetSystem<UIEventReceivers>();
    system.listeners.emplace_back(system.nextListener, std::move(listener));
    // Numbers rise from 1 and are not reused, so an old id cannot remove a later listener.
    return system.nextListener++;
}

void UIEvents::RemoveListener(World& world, int id) {
    if (auto* system = world.FindSystem<UIEventReceivers>())
        std::erase_if(system->listeners, [id](const auto& l) { return l.first == id; });
}

void UIEvents::AddReceiver(World& world, const void* owner, Listener receiver) {
    world.GetSystem<UIEventReceivers>().receivers.emplace_back(owner, std::move(receiver));
}

void UIEvents::RemoveReceiver(World& world, const void* owner) {
    std::erase_if(world.GetSystem<UIEventReceivers>().receivers, [owner](const auto& r) { return r.first == owner; });
}

}  // namespace platform
