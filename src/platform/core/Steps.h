// Work cut into steps, for a host that must hand control back between them: a browser's page paints and
// answers input only between its tasks, so a long start-up runs a few steps per task instead of all at once.
// Everywhere else the steps simply run one after another.
#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace platform {

class Steps {
public:
    // Adds a step after those already queued; one added while a step runs comes right after that step (and
    // after the others it added), before what was queued earlier.
    void Then(std::function<void()> step) {
        if (running_)
            queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(added_++), std::move(step));
        else
            queue_.push_back(std::move(step));
    }

    // Runs the next step; false once none is left. A step that throws is gone: the rest stay queued.
    bool RunOne() {
        if (queue_.empty()) return false;
        std::function<void()> step = std::move(queue_.front());
        queue_.pop_front();
        running_ = true;
        added_ = 0;
        struct Reset {
            bool& running;
            ~Reset() { running = false; }
        } reset{running_};
        step();
        return true;
    }

    void RunAll() {
        while (RunOne()) {
        }
    }

    bool Done() const { return queue_.empty(); }

private:
    std::deque<std::function<void()>> queue_;
    bool running_ = false;
    size_t added_ = 0;
};

}  // namespace platform
