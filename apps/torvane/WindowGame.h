// The game in a window: a session boots and steps the app, the renderer draws it, and the window's pointer and
// keys become the game's swipes and button presses. Also runs scripted sessions.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FrameTimes.h"
#include "ReplayPlayer.h"
#include "ReplayRing.h"
#include "Session.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Renderer.h"
#include "platform/render/ResolutionScale.h"
#include "platform/render/Window.h"

namespace platform {
class HostAction;
}

namespace torvane_window {

struct WindowGameOptions {
    session::SessionOptions session;  // save store, seed, content folder, traces
    std::string script;               // a script file to play first, "-" for standard input; empty: none
    std::string replay;               // a replay file to show first (its code, link or the ring); empty: none
    std::string screenshot;           // PNG written at the end of a scripted or counted run
    std::optional<long long> frames;  // frames stepped after the script; the run then ends
    bool realtime = false;            // scripted frames at 60 per second instead of as fast as possible
    bool audio = true;                // OpenAL output; off: the silent recording device
    int width = 1280, height = 720;   // window size
    int msaa = platform::RendererOptions::kAutoSamples;  // samples per pixel; by default as the renderer sees fit
    bool vsync = true;
    // The 3D scene's share of the framebuffer's resolution along each side, 0.25 to 1; kAdaptScene chooses it
    // from the frame times while the game is played (ResolutionScale), from 1 down to 0.5.
    static constexpr float kAdaptScene = 0;
    float sceneScale = 1;
    bool timePasses = false;  // the renderer records each pass's time (benchmarks)
    bool timing = false;      // print the start-up time and, at the end, the frame times to stderr
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();  // the process start
};

// Printed when there is no window system to open a window on.
inline constexpr const char* kNoDisplay =
    "torvane: no display available; run torvane-sim for the headless game (see README)";

class WindowGame {
public:
    explicit WindowGame(WindowGameOptions options);
    ~WindowGame();

    // Opens the window, plays the script, then the game in the host's frame loop (FrameLoop.h), which shares
    // the game. The process exit code: 0 done, 1 no display or renderer, 2 script error, 3 content error. In a
    // browser it returns once the page's frames have taken over, and the game lives on in them.
    static int Run(std::shared_ptr<WindowGame> game);

    // The steps of Run for callers that drive frames themselves (benchmarks): open the window, start the
    // renderer, boot the app and show its first frame. Returns 0, or the exit code of the failure.
    int Open();
    void Present();                                                  // draws the current state and shows it
    double FirstFrameSeconds() const { return firstFrameSeconds_; }  // process start to the first frame shown
    const FrameTimes& frameTimes() const { return frameTimes_; }     // intervals between the frames shown
    session::Session& session() { return *session_; }
    platform::Renderer& renderer() { return renderer_; }
    platform::Window& window() { return window_; }
    void SetRenderEachFrame(bool on) { renderEachFrame_ = on; }  // draw after every scripted frame step
    // The middle of an on-screen control (an object path such as "Canvas/Menu/StartButton") in framebuffer
    // pixels, y up, where a tap reaches its button; nullopt with the reason when it is not there.
    std::optional<platform::Vector2> ControlCentre(const std::string& path, std::string& why);

private:
    struct WindowClosed {};
    struct OpenFailed {  // a start-up step that failed, with the exit code (its reason is printed)
        int code;
    };

    // Open in parts: the window and the script at once, the renderer and the app's start queued in `steps`;
    // RunSteps runs them for at most `seconds` (0 on success, else the exit code of the failure, printed);
    // FinishOpen shows the first frame.
    int BeginOpen(platform::Steps& steps);
    int RunSteps(platform::Steps& steps, double seconds);
    void FinishOpen();
    // After the first frame: the script, then (kPlayOn) the game in the host's frame loop. The exit code.
    static int PlayOn(const std::shared_ptr<WindowGame>& game);

    // Replays (WindowReplays.cpp): the one given on the command line, and WATCH and SHARE on the game-over screen.
    // A replay shown has a session of its own beside the game's, which waits meanwhile.
    struct Watching {
        std::unique_ptr<session::Session> session;
        std::unique_ptr<session::ReplayPlayer> player;
        bool printing = false;  // its match's lines go to standard output (a replay given on the command line)
    };
    // The game's own session: boots it (queued in `steps` when given) and keeps its matches in the ring. The exit
    // code.
    int StartGame(platform::Steps* steps = nullptr);
    int OpenReplay();  // --replay: reads the file and starts showing it. The exit code
    // Shows `replay` instead of the game until it is left; false with the reason on standard error.
    bool StartWatching(const session::Replay& replay, bool printing);
    void StopWatching();  // back to the game (started now after a command-line replay)
    void StepWatching();  // one frame of the replay shown
    void TakeRequests();  // between frames: leaves the replay shown, or starts WATCH, when asked
    void OnHostRequest(platform::HostAction& control);  // WATCH, SHARE
    platform::App* ShownApp();                          // the replay's app while one is shown, else the game's
    int RunScripted();  // the exit code when the run ends with the script, kPlayOn when the game plays on
    int RunScript();
    session::CommandTable Commands();  // the session's commands and the window's own: click, screenshot
    bool PlayPass();  // one pass of the interactive loop: events, the due fixed steps, a picture; false at the end
    void PrintFrameTimes() const;  // with --timing, the frames' intervals at the end of the run
    void AfterFrame();
    void OnPointer(const platform::PointerEvent& e);
    void OnKey(platform::Key key, bool pressed);
    void OnFocus(bool focused);
    bool Draw();                           // draws the current state without showing it; false before the app exists
    void Show();                           // shows the frame drawn
    void AdaptScene(double frameSeconds);  // while played with kAdaptScene: the scene's scale follows the frames
    void SetPaused(bool paused);
    void Queue(platform::SwipeDirection d);
    platform::Vector2Int SyncScreen(platform::App& app);  // the canvas follows the framebuffer's size
    const std::vector<platform::CanvasElement>& Layout();
    bool SaveScreenshot(const std::string& file, std::string& error);

    WindowGameOptions options_;
    platform::Window window_;
    platform::Renderer renderer_;
    std::unique_ptr<session::Session> session_;
    std::unique_ptr<Watching> watching_;
    bool leaveWatching_ = false;                 // a tap or key asked to leave the replay shown
    bool watchRequested_ = false;                // WATCH was tapped: the replay starts at the next pass
    std::unique_ptr<session::ReplayRing> ring_;  // the last matches, beside a saved game
    int keptAtGameOver_ = 0;                     // the match whose game over the ring's newest entry holds
    platform::ArrowChords chords_;
    std::vector<platform::CanvasElement> layout_;
    std::vector<session::ScriptStep> script_;
    platform::Vector2 pressAt_{};
    bool pressed_ = false;
    bool strokeLong_ = false;  // the stroke being made has covered a swipe's distance
    bool paused_ = false;
    bool pausedByFocus_ = false;
    bool renderEachFrame_ = false;
    double nextTick_ = 0;
    double lastPresent_ = -1;
    double lastPass_ = 0;
    double pending_ = 0;  // real time not yet stepped
    double firstFrameSeconds_ = 0;
    double lastShown_ = -1;  // window time of the last frame shown
    FrameTimes frameTimes_;
    bool playing_ = false;  // the interactive loop runs (frames are paced by the display, not a script)
    platform::ResolutionScale sceneScale_;
};

}  // namespace torvane_window
