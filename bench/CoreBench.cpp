// Frame step and routine resume costs of the engine core.
#include <benchmark/benchmark.h>

#include "platform/core/World.h"

namespace {

class Ticker : public platform::Component {
public:
    void Update() override { value += platform::Time::deltaTime(); }
    float value = 0;
};

// One frame step of a scene of 1,000 objects that each have an Update.
void BM_FrameStep1000Updates(benchmark::State& state) {
    platform::World world;
    for (int i = 0; i < 1000; ++i) world.CreateObject("Object").AddComponent<Ticker>();
    world.Step();
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_FrameStep1000Updates);

class Looper : public platform::Component {
public:
    platform::Routine Loop() {
        while (true) co_await platform::NextFrame();
    }
};

// Per-routine cost of a frame's routine phase: 1,000 routines that resume every frame, over an empty scene
// otherwise; the figure is divided by the routine count.
void BM_RoutineResume(benchmark::State& state) {
    platform::World world;
    constexpr int kRoutines = 1000;
    auto& host = world.CreateObject("Host").AddComponent<Looper>();
    for (int i = 0; i < kRoutines; ++i) host.StartRoutine("loop", host.Loop());
    world.Step();
    for (auto _ : state) world.Step();
    state.SetItemsProcessed(state.iterations() * kRoutines);
    state.counters["ns_per_resume"] = benchmark::Counter(static_cast<double>(state.iterations() * kRoutines),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume);

}  // namespace
