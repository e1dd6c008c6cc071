// The match's start as a multicast callback: both fighters subscribe when they are set up, and the controller
// invokes it when a UI control starts the game.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace Torvane {

class Character;

// Each subscription remembers its subscriber, so that a subscriber can remove one of its own subscriptions.
class GameStartEvent {
public:
    void Subscribe(const Character& subscriber, std::function<void()> fn);
    void Unsubscribe(const Character& subscriber);  // removes the subscriber's latest subscription
    void Invoke() const;                            // in subscription order
    size_t Count() const { return subscriptions_.size(); }

private:
    struct Subscription {
        const Character* subscriber;
        std::function<void()> fn;
    };
    std::vector<Subscription> subscriptions_;
};

}  // namespace Torvane
