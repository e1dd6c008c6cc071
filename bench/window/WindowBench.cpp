// The window's timed run: the time from a fresh process's start to its first interactive frame (median of
// several cold starts at 1280x720), then, at each window size, frames per second and frame-time percentiles
// during a match played by the basic bot, and the process's peak memory.
// Needs a display (run it under Xvfb for the reference figures: bench/window/run.sh).
//   torvane_window_bench [--passes] [COLD_STARTS [FRAMES [MSAA [WxH ...]]]]
// --passes waits for each pass of every frame and prints their times: with LP_NUM_THREADS=1 each pass's whole
// rasteriser work.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Bot.h"
#include "FrameTimes.h"
#include "WindowGame.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"

namespace {

using Clock = std::chrono::steady_clock;

int gSamples = platform::RendererOptions::kAutoSamples;  // as the game picks them; a third argument overrides
bool gPasses = false;                                    // --passes: each pass's time, waiting for it to finish

torvane_window::WindowGameOptions BenchOptions(int width, int height) {
    torvane_window::WindowGameOptions o;
    o.msaa = gSamples;
    o.timePasses = gPasses;
    o.audio = false;
    o.vsync = false;  // measure the machine, not the display's refresh
    o.width = width;
    o.height = height;
    if (const char* content = std::getenv("TORVANE_BENCH_CONTENT"); content && *content) o.session.contentDir = content;
    return o;
}

// One cold start in this process: reports the milliseconds to the first frame shown on standard error
// (standard output carries the game's own lines).
int StartupOnce() {
    torvane_window::WindowGame game(BenchOptions(1280, 720));
    if (int code = game.Open()) return code;
    std::fprintf(stderr, "first-frame-ms: %.3f\n", game.FirstFrameSeconds() * 1000.0);
    return 0;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

bool Press(platform::World& world, const char* path) {
    platform::GameObject* object = world.Find(path);
    platform::Button* button = object ? object->GetComponent<platform::Button>() : nullptr;
    if (!button || !button->isActiveAndEnabled()) return false;
    button->Click();
    return true;
}

// A match at one window size: the menu's start control, then the basic bot fights while every frame is
// stepped, drawn and shown.
int MatchAt(int width, int height, int frames) {
    torvane_window::WindowGame game(BenchOptions(width, height));
    if (int code = game.Open()) return code;
    platform::World& world = game.session().app().world();
    // The tutorial opens a moment after the start; closed, as a player does, so it does not cover the match.
    for (int i = 0; i < 180 && !Press(world, "Canvas/Tutorial/Close"); ++i) game.session().StepFrame();
    if (!Press(world, "Canvas/Menu/StartButton")) {
        std::cerr << "torvane_window_bench: the menu has no start control\n";
        return 1;
    }
    auto bot = sim::MakeBot("basic", 1);
    for (int i = 0; i < 30; ++i) game.session().StepFrame();  // the match gets going
    game.Present();
    torvane_window::FrameTimes frameTimes, drawTimes;
    double passMs[static_cast<int>(platform::RenderPass::Count)] = {};
    double stepSeconds = 0;
    // CPU time of every thread (the software rasteriser's too): steadier than wall time on a loaded machine.
    const double cpuStart = ProcessCpuSeconds();
    auto last = Clock::now();
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        bot->Tick(game.session());
        game.session().StepFrame();
        const auto t1 = Clock::now();
        game.Present();
        const auto t2 = Clock::now();
        stepSeconds += std::chrono::duration<double>(t1 - t0).count();
        drawTimes.Add(std::chrono::duration<double>(t2 - t1).count());
        for (int p = 0; p < static_cast<int>(platform::RenderPass::Count); ++p)
            passMs[p] += game.renderer().stats().passMs[p];
        frameTimes.Add(std::chrono::duration<double>(t2 - last).count());
        last = t2;
    }
    const double cpuPerFrame = (ProcessCpuSeconds() - cpuStart) * 1000 / frames;
    const platform::Vector2Int fb = game.window().FramebufferSize();
    const auto& stats = game.renderer().stats();
    std::printf("renderer: %s\n", game.renderer().Description().c_str());
    std::printf(
        "match at %dx%d: %s; step %.2f ms, draw and show %.2f ms a frame (95th percentile %.2f), "
        "CPU time of all threads %.2f ms a frame\n",
        fb.x, fb.y, frameTimes.Summary().c_str(), stepSeconds * 1000 / frames, drawTimes.totalSeconds() * 1000 / frames,
        drawTimes.PercentileMs(0.95), cpuPerFrame);
    if (gPasses) {
        std::printf("  passes (ms a frame):");
        for (int p = 0; p < static_cast<int>(platform::RenderPass::Count); ++p)
            std::printf(" %s %.2f", platform::RenderPassName(static_cast<platform::RenderPass>(p)), passMs[p] / frames);
        std::printf("\n");
    }
    std::printf("  last frame: %d shapes, %d meshes, %d particles, %d UI quads, %d draw calls\n", stats.shapes,
                stats.meshes, stats.particles, stats.uiQuads, stats.drawCalls);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--startup-once") return StartupOnce();
    const std::string self = argv[0];
    if (argc > 1 && std::string(argv[1]) == "--passes") {
        gPasses = true;
        --argc, ++argv;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int frames = argc > 2 ? std::max(60, std::atoi(argv[2])) : 900;
    if (argc > 3) gSamples = std::max(0, std::atoi(argv[3]));
    std::vector<std::pair<int, int>> sizes;
    for (int i = 4; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2 || w < 64 || h < 64) {
            std::cerr << "torvane_window_bench: a size is WIDTHxHEIGHT, found '" << argv[i] << "'\n";
            return 2;
        }
        sizes.emplace_back(w, h);
    }
    if (sizes.empty()) sizes = {{1280, 720}, {1920, 1080}};

    // Cold starts, each a fresh process so that nothing is warm but the file cache.
    std::vector<double> startups;
    for (int i = 0; i < runs; ++i) {
        const std::string command = "'" + self + "' --startup-once 2>&1 >/dev/null";
        FILE* child = popen(command.c_str(), "r");
        if (!child) break;
        double ms = -1;
        char line[512];
        while (std::fgets(line, sizeof line, child))
            if (std::sscanf(line, "first-frame-ms: %lf", &ms) == 1) break;
        while (std::fgets(line, sizeof line, child)) {
        }
        if (pclose(child) == 0 && ms >= 0) startups.push_back(ms);
    }
    if (startups.empty()) {
        std::cerr << "torvane_window_bench: the window does not open (no display?)\n";
        return 1;
    }
    std::sort(startups.begin(), startups.end());
    std::printf(
        "start to first interactive frame at 1280x720: median %.0f ms (min %.0f, max %.0f, %zu cold starts); "
        "target < 400 ms\n",
        startups[startups.size() / 2], startups.front(), startups.back(), startups.size());

    for (auto [w, h] : sizes)
        if (int code = MatchAt(w, h, frames)) return code;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the bench process: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
