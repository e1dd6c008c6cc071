// Whole-game figures on the real content: reloading the match scene.
#include <benchmark/benchmark.h>

#include "game/GameTypes.h"
#include "game/match/GameManager.h"
#include "platform/app/App.h"

namespace {

platform::AppOptions GameOptions() {
    platform::AppOptions options;
    options.registerTypes = Torvane::RegisterGameTypes;
    options.registerAssetLoaders = Torvane::RegisterGameAssetLoaders;
    return options;
}

// From LoadLevel to the end of the new scene's first frame step (the one that runs its start-up).
void BM_MatchSceneReload(benchmark::State& state) {
    platform::App app(GameOptions());
    app.Boot();
    for (auto _ : state) {
        Torvane::GameManager::instance->LoadLevel("Match");
        app.Step();  // the old scene goes and the new one is built at the end of this frame
        app.Step();  // the new scene's first frame step: the controller's start-up
    }
}
BENCHMARK(BM_MatchSceneReload)->Unit(benchmark::kMillisecond);

}  // namespace
