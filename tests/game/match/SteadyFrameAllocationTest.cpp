// A running match allocates nothing in a frame where nothing happens but animation, physics, cameras and UI:
// fighters swinging, blades going live and dead, bodies touched. A frame with an event (a swipe, a sound, an
// effect, a screen, a log line, a hit, a tween that ends), the frame after it (what the event started takes its
// first step) and a match's first second may allocate; every other frame is counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "GameFixture.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/match/MatchTrace.h"
#include "platform/core/Log.h"
#include "platform/core/UIEvents.h"
#include "platform/input/Swipe.h"
#include "platform/tween/TweenSystem.h"

namespace {
// Counts calls to the global operator new of this program while a frame step runs. Every form that allocates
// without extra alignment is replaced, so that each delete meets the new it belongs to (a sanitizer's own
// allocator would otherwise take the forms left out).
bool gCounting = false;
long gAllocations = 0;

void* Allocate(std::size_t size) noexcept {
    if (gCounting) ++gAllocations;
    return std::malloc(size ? size : 1);
}
}  // namespace

// GCC sees the malloc behind these operators meet the free behind operator delete once both inline, and takes
// the matching pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

class SteadyFrameTest : public testing_support::GameFixture {
protected:
    void TearDown() override { platform::Log::RemoveSink(sink_); }
    // Marks the frame as eventful when anything discrete happens in it.
    void Watch() {
        auto& trace = app->world().GetSystem<Torvane::MatchTrace>();
        trace.onSound = [this](int32_t, int32_t, float, platform::AudioSource&) { eventful_ = true; };
        trace.onEffect = [this](int32_t, int32_t, bool) { eventful_ = true; };
        platform::UIEvents::AddListener(app->world(), [this](const std::string&) { eventful_ = true; });
        sink_ = platform::Log::AddSink([this](platform::LogLevel, std::string_view) { eventful_ = true; });
    }
    bool eventful_ = false;
    int sink_ = 0;
};

TEST_F(SteadyFrameTest, QuietFramesOfRunningMatchesAllocateNothing) {
    StartApp();
    gm().StartGame(true);
    Steps(60);  // the first frames of a match fill the lists that are reused from then on
    Watch();
    auto& tweens = app->world().GetSystem<platform::TweenSystem>();
    int quiet = 0, quietWithBlade = 0, matches = 1;
    bool eventBefore = false;
    for (int frame = 0; frame < 3600; ++frame) {
        if (gm().GameOver()) {  // the next match, as the game-over screen's control starts it
            gm().LoadLevel("Match");
            StepIntoNewScene();
            gm().StartGame(true);
            Steps(60);
            ++matches;
            continue;
        }
        // The player's swipe, between two frames, is an event of the frame after it.
        const bool swiped = frame % 45 == 0;
        if (swiped)
            app->world().GetSystem<platform::SwipeInput>().Deliver(
                frame % 90 ? platform::SwipeDirection::East : platform::SwipeDirection::North, platform::SwipeFinger{});
        const int health = gm().PlayerFighter().Health() + gm().Agent().Health();
        const int running = tweens.ActiveCount();
        eventful_ = false;
        gAllocations = 0;
        gCounting = true;
        app->Step();
        gCounting = false;
        const bool event = swiped || eventful_ || gm().GameOver() || tweens.ActiveCount() != running ||
                           gm().PlayerFighter().Health() + gm().Agent().Health() != health;
        const bool afterEvent = eventBefore;
        eventBefore = event;
        if (event || afterEvent) continue;
        ++quiet;
        if (gm().PlayerFighter().Weapon()->IsLive() || gm().Agent().Weapon()->IsLive()) ++quietWithBlade;
        EXPECT_EQ(gAllocations, 0) << "in quiet frame " << frame << " of match " << matches;
    }
    EXPECT_GT(quietWithBlade, 200) << "of " << quiet << " quiet frames";  // the blades were live in many of them
}

}  // namespace
