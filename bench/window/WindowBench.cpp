// The window's timed run: the time from a fresh process's start to its first interactive frame (median of
// several cold starts), and frames per second during a match played by the basic bot, both at 1280x720 unless
// a size is given.
// Needs a display (run it under Xvfb for the reference figures: bench/window/run.sh).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Bot.h"
#include "WindowGame.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"

namespace {

using Clock = std::chrono::steady_clock;

int gSamples = platform::RendererOptions::kAutoSamples;  // as the game picks them; a third argument overrides
int gWidth = 1280, gHeight = 720;                         // a fourth argument WxH overrides (720x1280: portrait)

torvane_window::WindowGameOptions BenchOptions() {
    torvane_window::WindowGameOptions o;
    o.msaa = gSamples;
    o.width = gWidth;
    o.height = gHeight;
    o.audio = false;
    o.vsync = false;  // measure the machine, not the display's refresh
    return o;
}

// One cold start in this process: reports the milliseconds to the first frame shown on standard error
// (standard output carries the game's own lines).
int StartupOnce() {
    torvane_window::WindowGame game(BenchOptions());
    if (int code = game.Open()) return code;
    std::fprintf(stderr, "first-frame-ms: %.3f\n", game.FirstFrameSeconds() * 1000.0);
    return 0;
}

bool Press(platform::World& world, const char* path) {
    platform::GameObject* object = world.Find(path);
    platform::Button* button = object ? object->GetComponent<platform::Button>() : nullptr;
    if (!button || !button->isActiveAndEnabled()) return false;
    button->Click();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--startup-once") return StartupOnce();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int frames = argc > 2 ? std::max(60, std::atoi(argv[2])) : 900;
    if (argc > 3) gSamples = std::max(0, std::atoi(argv[3]));
    if (argc > 4 && std::sscanf(argv[4], "%dx%d", &gWidth, &gHeight) != 2) {
        std::cerr << "torvane_window_bench: the size is WxH, found '" << argv[4] << "'\n";
        return 2;
    }

    // Cold starts, each a fresh process so that nothing is warm but the file cache.
    std::vector<double> startups;
    for (int i = 0; i < runs; ++i) {
        const std::string command = std::string("'") + argv[0] + "' --startup-once 2>&1 >/dev/null";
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

    // A match: the menu's start control, then the basic bot fights while every frame is stepped and drawn.
    torvane_window::WindowGame game(BenchOptions());
    if (int code = game.Open()) return code;
    platform::World& world = game.simulator().app()->world();
    Press(world, "Canvas/Tutorial/Close");
    if (!Press(world, "Canvas/Menu/StartButton")) {
        std::cerr << "torvane_window_bench: the menu has no start control\n";
        return 1;
    }
    auto bot = sim::MakeBot("basic", 1);
    for (int i = 0; i < 30; ++i) game.simulator().StepFrame();  // the match gets going
    double stepSeconds = 0, drawSeconds = 0;
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        bot->Tick();
        game.simulator().StepFrame();
        const auto t1 = Clock::now();
        game.Present();
        const auto t2 = Clock::now();
        stepSeconds += std::chrono::duration<double>(t1 - t0).count();
        drawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    const auto& stats = game.renderer().stats();

    std::printf("window bench at %dx%d, %s\n", gWidth, gHeight, game.renderer().Description().c_str());
    std::printf("start to first interactive frame: median %.0f ms (min %.0f, max %.0f, %zu cold starts); target < 1000 ms\n",
                startups[startups.size() / 2], startups.front(), startups.back(), startups.size());
    std::printf("match: %d frames in %.2f s = %.1f frames per second (step %.2f ms, draw and show %.2f ms a frame); "
                "target >= 60\n",
                frames, total, frames / total, stepSeconds * 1000 / frames, drawSeconds * 1000 / frames);
    std::printf("last frame: %d shapes, %d particles, %d UI quads, %d draw calls\n", stats.shapes, stats.particles,
                stats.uiQuads, stats.drawCalls);
    return 0;
}
