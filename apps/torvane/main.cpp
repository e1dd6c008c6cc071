// torvane: the game in a window, with the mouse (or a touch screen) and the keyboard.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "CommandLine.h"
#include "WindowGame.h"
#include "platform/app/ProgramMain.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

namespace {

constexpr const char* kUsage = R"(usage: torvane [options]

Plays the game in a window. Drag with the mouse (or a finger) to swipe: a quick stroke attacks in its
direction, a stroke to the left dodges. The number pad's 1-9 and the arrow keys (two together for a
diagonal) swipe too. Click the on-screen controls. Esc pauses and resumes; so does leaving the window.
F12 saves a screenshot as torvane-N.png in the current folder.

  --save PATH          the save store file, created when missing (default: the player's save,
                       $XDG_DATA_HOME/torvane/save.db or TORVANE_SAVE; scripted runs with --script,
                       --frames or --screenshot use a fresh in-memory store unless given --save)
  --content DIR        the content folder (default: the built-in content)
  --seed N             seed of the shared random generator (default 1)
  --trace KINDS        also print these kinds of line, comma-separated: sfx, fx and anim as torvane-sim
                       does, and tap (`tap: PATH` for each control a tap or click presses)
  --script FILE        play the commands of FILE first, as torvane-sim does ("-" for standard input),
                       plus `click PATH` (a tap on that control) and `screenshot FILE.png`
  --frames N           after the script, step N more frames, then end the run
  --screenshot FILE    after the script and --frames, save the last frame as a PNG and end the run
  --realtime           play scripted frames at 60 per second instead of as fast as possible
  --size WxH           the window's size (default 1280x720); the window can be resized
  --msaa N             samples per pixel for smooth edges, 0 for none (default 4 on a graphics card,
                       none on a software renderer such as Mesa's llvmpipe)
  --no-vsync           do not wait for the display's refresh
  --mute               no sound output
  --timing             print to standard error the time from start to the first interactive frame and,
                       at the end, the frames per second and the 50th and 95th percentile frame times
  --help               this text

Without a display it stops and points to torvane-sim, the same game without a window.
Exit codes: 0 done, 1 no display or no renderer, 2 bad usage or a script error, 3 a content error,
4 an unexpected error (named in one line on standard error).
)";

int Usage(const std::string& problem) {
    std::cerr << "torvane: " << problem << "\n\n" << kUsage;
    return 2;
}

}  // namespace

static int Main(int argc, char** argv) {
    torvane_window::WindowGameOptions options;  // its clock starts here: the start-up time counts from main
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--realtime") {
            options.realtime = true;
        } else if (arg == "--no-vsync") {
            options.vsync = false;
        } else if (arg == "--mute") {
            options.audio = false;
        } else if (arg == "--timing") {
            options.timing = true;
        } else if (std::string problem; sim::ParseSharedOption(arg, value, options.sim, problem, {"sfx", "fx", "anim", "tap"})) {
            if (!problem.empty()) return Usage(problem);
        } else if (arg == "--frames" || arg == "--screenshot" || arg == "--size" || arg == "--msaa") {
            const char* v = value();
            if (!v) return Usage(arg + " needs a value");
            long long n = 0;
            if (arg == "--screenshot") {
                options.screenshot = v;
            } else if (arg == "--frames") {
                if (!sim::ParseWholeNumber(v, n)) return Usage("--frames needs a whole number, found '" + std::string(v) + "'");
                options.frames = n;
            } else if (arg == "--msaa") {
                if (!sim::ParseWholeNumber(v, n) || n > 16) return Usage("--msaa needs 0 to 16, found '" + std::string(v) + "'");
                options.msaa = static_cast<int>(n);
            } else {
                long long w = 0, h = 0;
                const char* x = std::strchr(v, 'x');
                const std::string ws = x ? std::string(v, x) : std::string();
                if (!x || !sim::ParseWholeNumber(ws.c_str(), w) || !sim::ParseWholeNumber(x + 1, h) || w < 64 || h < 64 || w > 8192 ||
                    h > 8192)
                    return Usage("--size needs WIDTHxHEIGHT such as 1280x720, found '" + std::string(v) + "'");
                options.width = static_cast<int>(w);
                options.height = static_cast<int>(h);
            }
        } else {
            return Usage("unknown option '" + arg + "'");
        }
    }
    // Players keep their progress between sessions; scripted runs start from the authored values every time.
    const bool scripted = !options.sim.script.empty() || options.frames || !options.screenshot.empty();
    if (!options.sim.savePath && !scripted) options.sim.savePath = platform::SaveStore::DefaultPath().string();
    // A played session also keeps its diagnostic log beside the save, the session before it as torvane.log.old.
    if (!scripted) {
        const std::filesystem::path folder = std::filesystem::absolute(*options.sim.savePath).parent_path();
        const std::filesystem::path log = folder / "torvane.log";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        std::filesystem::rename(log, folder / "torvane.log.old", ignored);
        platform::Log::AddSink(platform::Log::FileSink(log.string()));
    }
    std::ios::sync_with_stdio(false);
    return torvane_window::WindowGame::Run(std::make_shared<torvane_window::WindowGame>(std::move(options)));
}

int main(int argc, char** argv) {
    return platform::RunProgram("torvane", [&] { return Main(argc, argv); });
}
