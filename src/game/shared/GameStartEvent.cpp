// The match-start callback list.
#include "game/shared/GameStartEvent.h"

#include <iterator>

namespace Torvane {

void GameStartEvent::Subscribe(const Character& subscriber, std::function<void()> fn) {
    subscriptions_.push_back({&subscriber, std::move(fn)});
}

void GameStartEvent::Unsubscribe(const Character& subscriber) {
    for (auto it = subscriptions_.rbegin(); it != subscriptions_.rend(); ++it) {
        if (it->subscriber == &subscriber) {
            subscriptions_.erase(std::next(it).base());
            return;
        }
    }
}

void GameStartEvent::Invoke() const {
    const auto subscriptions = subscriptions_;  // a subscriber may subscribe or leave while it runs
    for (const auto& s : subscriptions) s.fn();
}

}  // namespace Torvane
