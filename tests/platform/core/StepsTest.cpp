// Work cut into steps: a step's own steps come right after it, before what was queued earlier, and a step that
// throws leaves the rest queued.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/Steps.h"

namespace {

TEST(Steps, AStepsOwnStepsComeRightAfterItInTheOrderAdded) {
    platform::Steps steps;
    std::string order;
    steps.Then([&] {
        order += 'a';
        steps.Then([&] {
            order += '1';
            steps.Then([&] { order += 'x'; });
        });
        steps.Then([&] { order += '2'; });
    });
    steps.Then([&] { order += 'b'; });
    EXPECT_FALSE(steps.Done());
    steps.RunAll();
    EXPECT_EQ(order, "a1x2b");
    EXPECT_TRUE(steps.Done());
    EXPECT_FALSE(steps.RunOne());
}

TEST(Steps, AStepThatThrowsIsGoneAndTheRestStayQueued) {
    platform::Steps steps;
    std::string order;
    steps.Then([&] {
        steps.Then([&] { order += 'n'; });
        throw std::runtime_error("broken");
    });
    steps.Then([&] { order += 'b'; });
    EXPECT_THROW(steps.RunOne(), std::runtime_error);
    steps.Then([&] { order += 'c'; });  // queued at the end again, not among a step's own
    steps.RunAll();
    EXPECT_EQ(order, "nbc");
}

}  // namespace
