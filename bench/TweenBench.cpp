// Cost of one tween-phase step with a busy screen's worth of tweens, and proof that it allocates nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

namespace {
// Counts calls to the global operator new of this program, so the benchmark can report allocations per step.
// Every other form (arrays, nothrow, sized delete) forwards to these two in libstdc++.
thread_local long gAllocations = 0;
}  // namespace

// GCC sees the malloc behind this operator new meet the free behind operator delete once both inline, and
// takes the matching pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {

// 200 running tweens (100 float tweens through a getter and setter, 100 world moves of root transforms), all
// past their first step, stepped once per iteration by the TweenSystem alone.
void BM_Tweens200(benchmark::State& state) {
    platform::World world;
    auto& system = world.GetSystem<platform::TweenSystem>();
    system.Reserve(256);
    static float values[100];
    for (int i = 0; i < 100; ++i) {
        float* v = &values[i];
        platform::Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1e6f);
        auto& object = world.CreateObject("Coin");
        platform::DOMove(object.transform(), {static_cast<float>(i), 1, 2}, 1e6f).SetEase(platform::Ease::OutBack);
    }
    world.Step();  // every tween takes its first step and reads its start value
    // Counted over steps of its own: the timed loop's bookkeeping allocates once in a while.
    constexpr int kCounted = 1000;
    const long before = gAllocations;
    for (int i = 0; i < kCounted; ++i) system.Step();
    const long allocations = gAllocations - before;
    for (auto _ : state) system.Step();
    state.counters["tweens"] = static_cast<double>(system.ActiveCount());
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / kCounted;
    benchmark::DoNotOptimize(values);
}
BENCHMARK(BM_Tweens200);

}  // namespace
