// Speed of the save store on a real file in a temporary folder: a typed read and a committed write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/save/SaveStore.h"

namespace {

namespace fs = std::filesystem;

// A store file in its own folder, removed afterwards; filled like a save a few hours into play.
class BenchStore {
public:
    explicit BenchStore(const char* name) : dir_(FreshDir(name)), store_(platform::SaveStore::Open(dir_ / "save.db")) {
        for (int i = 0; i < 200; ++i) store_.SaveInt("progress.item." + std::to_string(i), i);
    }
    ~BenchStore() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    platform::SaveStore& Store() { return store_; }

private:
    static fs::path FreshDir(const char* name) {
        const fs::path dir =
            fs::temp_directory_path() / (std::string("torvane-save-bench-") + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        return dir;
    }

    fs::path dir_;
    platform::SaveStore store_;
};

// What the game does for each saved value it restores: check the type, then load.
void BM_SaveStoreRead(benchmark::State& state) {
    BenchStore bench("read");
    auto& store = bench.Store();
    if (!store.IsPersistent()) state.SkipWithError("no file store");
    store.SaveInt("stats.wins", 42);
    for (auto _ : state) {
        const bool has = store.HasInt("stats.wins");
        const auto value = store.LoadInt("stats.wins");
        benchmark::DoNotOptimize(has);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_SaveStoreRead)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Wall time matters here: most of a committed write is waiting for the disk to sync.
void BM_SaveStoreWriteCommitted(benchmark::State& state) {
    BenchStore bench("write");
    auto& store = bench.Store();
    if (!store.IsPersistent()) state.SkipWithError("no file store");
    std::int32_t value = 0;
    for (auto _ : state) {
        if (!store.SaveInt("stats.coins", ++value)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveStoreWriteCommitted)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
