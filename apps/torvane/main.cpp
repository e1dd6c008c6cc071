// torvane: the game in a window, with the mouse (or a touch screen) and the keyboard.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "SessionOptions.h"
#include "WindowGame.h"
#include "platform/app/ProgramMain.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

namespace {

// Turns the command line into a WindowGameOptions and hands it to WindowGame::Run, whose result
// becomes the exit code. Option handlers write straight into that one options object while the
// parser runs. Save and log paths are settled only after parsing, because they depend on whether
// the run is scripted or played. The texts here are the help's description and footer.
constexpr const char* kDescription =
    R"(Plays the game in a window. Drag with the mouse (or a finger) to swipe: a quick stroke attacks in its
direction, a stroke to the left dodges. The number pad's 1-9 and the arrow keys (two together for a
diagonal) swipe too. Click the on-screen controls. Esc pauses and resumes; so does leaving the window.
F12 saves a screenshot as torvane-N.png in the current folder.)";

constexpr const char* kFooter = R"(Without a display it stops and points to torvane-sim, the same game without a window.
Exit codes: 0 done, 1 no display or no renderer, 2 bad usage or a script error, 3 a content error,
4 an unexpected error (named in one line on standard error).)";

// "WIDTHxHEIGHT", each from 64 to 8192.
bool ParseSize(const std::string& text, int& width, int& height) {
    // The split is at the first x, so in "1280x720x2" the height part is "720x2" and the digit
    // check refuses it. A capital X does not separate.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto side = [](const std::string& digits, int& out) {
        // Digits only, so signs, spaces and fractions are refused. At most five of them keeps the
        // value to 99999, which std::stoi converts without overflowing.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(digits);
        // The number is stored before its range is checked, so a refused size can still have
        // changed the caller's variable.
        return out >= 64 && out <= 8192;
    };
    // The height is not looked at when the width is refused.
    return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

}  // namespace

// The order matters: defaults first, then the option declarations, then parsing, then the paths
// derived from what was parsed.
static int Main(int argc, char** argv) {
    torvane_window::WindowGameOptions options;  // its clock starts here: the start-up time counts from main
    auto parser = cli::MakeApp("torvane", "torvane [options]", kDescription, kFooter);
    CLI::App& app = *parser;
    // Has to come before the get_option("--script") lookups below, since CLI11 throws when asked
    // for an option not yet declared.
    session::AddSharedOptions(
        app, options.script, options.session,
        "the save store file, created when missing (default: the player's save, "
        "$XDG_DATA_HOME/torvane/save.db or TORVANE_SAVE; scripted runs with --script, --frames or "
        "--screenshot use a fresh in-memory store unless given --save)");
    session::AddTraceOption(app, options.session, {"sfx", "fx", "anim", "tap"})
        ->description(
            "also print these kinds of line, comma-separated: sfx, fx and anim as torvane-sim does, and tap "
            "(`tap: PATH` for each control a tap or click presses)");
    app.get_option("--script")
        ->description(
            "play the commands of FILE first, as torvane-sim does (\"-\" for standard input), plus "
            "`click PATH` (a tap on that control) and `screenshot FILE.png`");
    // Stored in an optional, so that a count of 0 still differs from the option not being given;
    // the scripted test below asks only whether it is present.
    app.add_option_function<long long>(
           "--frames", [&options](long long n) { options.frames = n; },
           "after the script, step N more frames, then end the run")
        ->type_name("N")
        ->check(cli::WholeNumber());
    app.add_option("--screenshot", options.screenshot,
                   "after the script and --frames, save the last frame as a PNG and end the run")
        ->type_name("FILE");
    // On its own this does not make the run scripted: the player's save and log are still set up,
    // for the game that follows the replay.
    app.add_option("--replay", options.replay,
                   "show the replay in FILE (its code or link; the last line of a file of several, such as the recent "
                   "matches' replays.txt beside the save) at its own pace, then the game; with --frames or "
                   "--screenshot it plays as fast as a script and prints its match's lines")
        ->type_name("FILE")
        ->excludes(app.get_option("--script"));
    app.add_flag("--realtime", options.realtime,
                 "play scripted frames at 60 per second instead of as fast as possible");
    // The result of ParseSize can be ignored here because CLI11 runs the check below before this
    // callback, so only a valid size arrives.
    app.add_option_function<std::string>(
           "--size", [&options](const std::string& text) { ParseSize(text, options.width, options.height); },
           "the window's size (default 1280x720); the window can be resized")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // Scratch variables: the validator only judges the text and leaves the options
                // alone.
                int w = 0, h = 0;
                return ParseSize(text, w, h)
                           ? std::string()
                           : "needs WIDTHxHEIGHT such as 1280x720, each from 64 to 8192, found '" + text + "'";
            },
            "", "Size"));
    app.add_option("--msaa", options.msaa,
                   "samples per pixel for smooth edges, 0 for none (default 4 on a graphics card, none on a software "
                   "renderer such as Mesa's llvmpipe)")
        ->type_name("N")
        ->check(cli::WholeNumber(0, 16));
#ifdef __EMSCRIPTEN__
    // Set before parsing, so an explicit --scene-scale still wins.
    options.sceneScale = torvane_window::WindowGameOptions::kAdaptScene;  // a phone's page adapts by default
#endif
    app.add_option_function<std::string>(
           "--scene-scale",
           [&options](const std::string& text) {
               // kAdaptScene is 0, outside the 0.25 to 1 that the validator accepts, so no typed
               // scale can be mistaken for auto. std::stof would throw on text that is no number;
               // the validator has refused that by now.
               options.sceneScale = text == "auto" ? torvane_window::WindowGameOptions::kAdaptScene : std::stof(text);
           },
           "the 3D scene's resolution as a share of the window's along each side, 0.25 to 1, or auto: from 1 "
           "down to 0.5 as the frame times need, aiming at 60 frames a second (default 1 on the desktop, auto "
           "in a browser); the UI keeps the full resolution")
        ->type_name("S|auto")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                if (text == "auto") return {};
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                // The whole text must be consumed: "0.5" passes, while "0.5x" stops at the x and
                // is refused. NaN fails both comparisons.
                return end && *end == 0 && !text.empty() && v >= 0.25 && v <= 1
                           ? std::string()
                           : "needs auto or a number from 0.25 to 1, found '" + text + "'";
            },
            "", "SceneScale"));
    app.add_flag_callback(
        "--no-vsync", [&options] { options.vsync = false; }, "do not wait for the display's refresh");
    app.add_flag_callback(
        "--mute", [&options] { options.audio = false; }, "no sound output");
    app.add_flag("--timing", options.timing,
                 "print to standard error the time from start to the first interactive frame and, at the end, the "
                 "frames per second and the 50th and 95th percentile frame times");
    // A value here ends the program with that code, before any path is chosen or a window is made.
    if (auto exit = cli::Parse(app, argc, argv)) return *exit;

    // Players keep their progress between sessions; scripted runs start from the authored values every time.
    const bool scripted = !options.script.empty() || options.frames || !options.screenshot.empty();
    // A path given with --save is kept in either kind of run. Without one, a played run gets the
    // default path and a scripted run leaves it unset.
    if (!options.session.savePath && !scripted) options.session.savePath = platform::SaveStore::DefaultPath().string();
    // A played session also keeps its diagnostic log beside the save, the session before it as torvane.log.old;
    // the session touches the file only once the game runs (a display found, the content loaded, the save open).
    if (!scripted) {
        // The dereference relies on the line above, which leaves no played run without a save
        // path. Made absolute first, as a bare file name has no parent folder: --save slot.db
        // started in /home/p gives /home/p/torvane.log.
        const std::filesystem::path log =
            std::filesystem::absolute(*options.session.savePath).parent_path() / "torvane.log";
        options.session.logFile = log.string();  // the game's lines only, not a replay's shown beside it
    }
    // From here C++ streams and C stdio buffer separately, so lines written through both may come
    // out in a different order.
    std::ios::sync_with_stdio(false);
    // The option handlers still refer to the options moved from here, so the parser must not run
    // again after this.
    return torvane_window::WindowGame::Run(std::make_shared<torvane_window::WindowGame>(std::move(options)));
}

int main(int argc, char** argv) {
    return platform::RunProgram("torvane", [&] { return Main(argc, argv); });
}
