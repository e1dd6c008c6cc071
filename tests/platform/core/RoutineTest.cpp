// Routine timing in game time, stopping by name, and routines dying with their object.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/World.h"

namespace {

using platform::Routine;
using platform::World;

// Runs coroutines on a component, steps the world and checks in which frame each one went on.
// Host's routines call Mark, which stores a name and the current frame count at the same index of
// two lists, and the tests compare those lists or ask frameOf. A started routine runs up to its
// first wait, and after that it moves on only inside World::Step.
class Host : public platform::Component {
public:
    std::vector<std::string> marks;
    // Gives the frame of the first mark with that name, or -1 if there is none, which the tests
    // read as "has not happened".
    int64_t frameOf(const std::string& mark) const {
        for (size_t i = 0; i < marks.size(); ++i)
            if (marks[i] == mark) return frames[i];
        return -1;
    }
    void Mark(const std::string& m) {
        marks.push_back(m);
        frames.push_back(platform::Time::frameCount());
    }
    Routine Timed(double seconds) {
        Mark("begin");
        co_await platform::WaitSeconds(seconds);
        Mark("end");
    }
    Routine Frames() {
        Mark("f0");
        co_await platform::NextFrame();
        Mark("f1");
        co_await platform::NextFrame();
        Mark("f2");
    }
    // Both parameters are references that are used after the routine has been suspended, so the
    // caller's variables must live until it ends or is stopped.
    Routine Until(const bool& flag, int& checks) {
        co_await platform::WaitUntil([&] {
            ++checks;
            return flag;
        });
        Mark("until");
    }
    Routine Child() {
        Mark("child-begin");
        co_await platform::NextFrame();
        Mark("child-end");
    }
    Routine Parent() {
        Mark("parent-begin");
        co_await Child();
        Mark("parent-end");
    }
    // The wait comes first so that the exception is thrown inside a later Step and not inside
    // StartRoutine.
    Routine Throws() {
        co_await platform::NextFrame();
        throw std::runtime_error("bad data");
    }
    std::vector<int64_t> frames;
};

struct RoutineTest : ::testing::Test {
    World world;
    // Must stay below world, because members are initialized in order of declaration and this one
    // uses it.
    Host& host = world.CreateObject("Host").AddComponent<Host>();
};

TEST_F(RoutineTest, TheBodyRunsAtOnceUpToItsFirstSuspension) {
    host.StartRoutine("t", host.Timed(1.0));
    EXPECT_EQ(host.marks, (std::vector<std::string>{"begin"}));
}

TEST_F(RoutineTest, WaitSecondsCountsGameTimeSoASlowerClockStretchesIt) {
    struct Case {
        float scale;
        double seconds;
        int64_t frame;  // the frame step in which the routine goes on
    };
    // The expected frames follow from steps of 1/60 second: 0.15 seconds is 9 steps, or 18 at half
    // speed, and 1 second at double speed is 30. A wait of 0 still lasts until the next frame.
    for (const Case c : {Case{1.0f, 0.15, 9}, Case{0.5f, 0.15, 18}, Case{1.0f, 0.0, 1}, Case{2.0f, 1.0, 30}}) {
        World w;
        auto& h = w.CreateObject("H").AddComponent<Host>();
        w.clock().SetTimeScale(c.scale);
        h.StartRoutine("t", h.Timed(c.seconds));
        // The limit of 100 steps lets a routine that never goes on fail the check with -1 instead
        // of hanging the test.
        for (int i = 0; i < 100 && h.frameOf("end") < 0; ++i) w.Step();
        EXPECT_EQ(h.frameOf("end"), c.frame) << "scale " << c.scale << " seconds " << c.seconds;
    }
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    host.StartRoutine("f", host.Frames());
    world.Step();
    world.Step();
    EXPECT_EQ(host.marks, (std::vector<std::string>{"f0", "f1", "f2"}));
    EXPECT_EQ(host.frames, (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(RoutineTest, WaitUntilIsCheckedOncePerFrameFromTheNextFrameOn) {
    bool flag = true;
    int checks = 0;
    host.StartRoutine("u", host.Until(flag, checks));
    EXPECT_EQ(checks, 0);  // not evaluated in the frame it started
    world.Step();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(host.frameOf("until"), 1);

    flag = false;
    checks = 0;
    // The first routine named "u" has already ended, so checks counts the new one alone.
    host.StartRoutine("u", host.Until(flag, checks));
    world.Step();
    world.Step();
    EXPECT_EQ(checks, 2);
    flag = true;
    world.Step();
    EXPECT_EQ(checks, 3);
}

TEST_F(RoutineTest, StopRoutinesStopsEveryRoutineOfThatNameOnly) {
    host.StartRoutine("a", host.Timed(0.1));
    host.StartRoutine("a", host.Timed(0.1));
    host.StartRoutine("b", host.Timed(0.1));
    host.StopRoutines("a");
    EXPECT_FALSE(host.IsRoutineRunning("a"));
    EXPECT_TRUE(host.IsRoutineRunning("b"));
    for (int i = 0; i < 10; ++i) world.Step();
    // 0.1 seconds is 6 steps, so 10 are enough for "b" to finish, and the two stopped routines
    // leave no end mark.
    EXPECT_EQ(std::count(host.marks.begin(), host.marks.end(), "end"), 1);
}

TEST_F(RoutineTest, RoutinesDieWhenTheirObjectIsDeactivatedOrDestroyed) {
    host.StartRoutine("t", host.Timed(0.05));
    host.gameObject().SetActive(false);
    // Switching the object back on does not revive the routine, even though 10 steps are well past
    // its 3.
    host.gameObject().SetActive(true);
    for (int i = 0; i < 10; ++i) world.Step();
    EXPECT_EQ(host.frameOf("end"), -1);

    auto& other = world.CreateObject("Other").AddComponent<Host>();
    other.StartRoutine("t", other.Timed(0.05));
    world.Destroy(other.gameObject());
    for (int i = 0; i < 10; ++i) world.Step();  // resuming would touch freed memory under the sanitizer
    SUCCEED();
}

TEST_F(RoutineTest, AnAwaitedRoutineRunsAtOnceAndResumesItsCaller) {
    host.StartRoutine("p", host.Parent());
    EXPECT_EQ(host.marks, (std::vector<std::string>{"parent-begin", "child-begin"}));
    world.Step();
    EXPECT_EQ(host.marks, (std::vector<std::string>{"parent-begin", "child-begin", "child-end", "parent-end"}));
    host.StartRoutine("p", host.Parent());
    host.StopRoutines("p");  // stops the child with its caller
    world.Step();
    // The first run left 4 marks and the second adds its 2 begin marks. Neither end mark may
    // follow.
    EXPECT_EQ(host.marks.size(), 6u);
}

TEST_F(RoutineTest, AThrowingRoutineIsLoggedAndEnds) {
    platform::LogCapture log;
    host.StartRoutine("x", host.Throws());
    world.Step();
    // The extra step shows that the error is logged once and the routine is not resumed again.
    world.Step();
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "routine 'x' of Host on 'Host': bad data");
    EXPECT_FALSE(host.IsRoutineRunning("x"));
}

}  // namespace
