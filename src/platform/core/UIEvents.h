// Named UI events ("GameOverWin", "OpenShop"): the UI's navigation shows and hides screens on them, the music
// follows them, and the game broadcasts them. In core, below every kind that sends or hears one.
#pragma once

#include <functional>
#include <string>

namespace platform {

class World;

// Broadcasting is immediate: the listeners and then the receivers act before Broadcast returns. Both belong to
// one world: a broadcast in one world is never heard in another.
class UIEvents {
public:
    using Listener = std::function<void(const std::string& event)>;

    static void Broadcast(const std::string& name);           // to the current world's listeners, then its receivers
    static int AddListener(World& world, Listener listener);  // returns an id
    static void RemoveListener(World& world, int id);         // unknown ids are ignored

    // A world's receivers (the navigation tables while they are enabled), called in the order they were added.
    // `owner` identifies the receiver for RemoveReceiver.
    static void AddReceiver(World& world, const void* owner, Listener receiver);
    static void RemoveReceiver(World& world, const void* owner);
};

}  // namespace platform
