// The window's frame loop (a fixed 60 Hz simulation, one picture per loop), its input mapping, and scripted
// sessions: the session's command table with two commands of the window's own, click and screenshot.
#include "WindowGame.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "FrameLoop.h"
#include "SessionOptions.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/input/Swipe.h"
#include "platform/ui/Button.h"

namespace torvane_window {
namespace {

#ifdef __EMSCRIPTEN__
WindowGame* pageGame = nullptr;  // the page's one game, for the page's test hook below
#endif

constexpr double kStep = 1.0 / 60.0;
constexpr float kSwipePoints = 60.0f;  // how far a stroke must travel to swipe rather than tap
constexpr int kPlayOn = -1;            // RunScripted's answer when the game goes on interactively after the script
// In a browser, how long one task of the start-up runs its steps before the page gets control back: a task of
// 50 ms is a long one to the browser, and a phone is several times slower than this machine, so a step that takes
// this long already has a task to itself.
constexpr double kStartSlice = 0.004;
constexpr const char* kPausedOverlay = "PAUSED\nPress Esc or click to resume";
constexpr const char* kPausedOverlayTouch = "PAUSED\nTAP TO RESUME";
// The HUD's pause control: a tap on it pauses the window, as Esc does (the control binds nothing of the game's).
constexpr const char* kPauseControl = "Canvas/HUD/PauseButton";

// The UI's font: the first of these that loads. The browser's page packs only the first (web/Page.cmake).
std::vector<std::filesystem::path> FontFiles(const std::string& contentDir) {
    const std::filesystem::path content = std::filesystem::path(contentDir) / "fonts";
    const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu";
    return {content / "DejaVuSans-Bold.ttf", system / "DejaVuSans-Bold.ttf", content / "DejaVuSans.ttf",
            system / "DejaVuSans.ttf"};
}

}  // namespace

WindowGame::WindowGame(WindowGameOptions options) : options_(std::move(options)) {}

WindowGame::~WindowGame() {
    watching_.reset();  // the apps go before the renderer and the window they draw in
    session_.reset();
}

platform::Vector2Int WindowGame::SyncScreen(platform::App& app) {
    const platform::Vector2Int fb = window_.FramebufferSize();
    app.world().GetSystem<platform::CanvasSystem>().SetScreen(fb.x, fb.y);  // lays the canvas out when it changed
    app.world().GetSystem<platform::CameraBrain>().SetAspect(static_cast<float>(fb.x) /
                                                             static_cast<float>(std::max(fb.y, 1)));
    // A swipe is as long on a phone's dense screen as on a desktop's: measured in points, not pixels, so that
    // a tap's small slip on a screen of three pixels a point still counts as a tap.
    app.world().GetSystem<platform::SwipeInput>().minDistance = kSwipePoints * window_.PixelsPerPoint();
    return fb;
}

const std::vector<platform::CanvasElement>& WindowGame::Layout() {
    layout_.clear();
    platform::App* app = session_ ? session_->appOrNull() : nullptr;
    if (!app) return layout_;
    const platform::Vector2Int fb = SyncScreen(*app);
    for (platform::GameObject* root : app->world().Roots())
        if (root->name() == "Canvas" && root->activeSelf()) {
            platform::LayoutCanvas(*root, platform::CanvasMetrics::Fit(fb.x, fb.y), layout_);
            break;
        }
    return layout_;
}

void WindowGame::Queue(platform::SwipeDirection d) {
    if (platform::App* app = session_ ? session_->appOrNull() : nullptr)
        app->world().GetSystem<platform::SwipeInput>().QueueSwipe(d);
}

void WindowGame::OnPointer(const platform::PointerEvent& e) {
    platform::App* app = session_ ? session_->appOrNull() : nullptr;
    if (!app && !watching_) return;
    if (paused_) {
        // Paused, a tap anywhere (or a click) resumes, and reaches nothing beneath the overlay.
        if (e.kind == platform::PointerEvent::Kind::Up) {
            pausedByFocus_ = false;
            SetPaused(false);
        }
        return;
    }
    if (watching_) {  // any other tap leaves a replay
        if (e.kind == platform::PointerEvent::Kind::Up) leaveWatching_ = true;
        return;
    }
    auto& swipes = app->world().GetSystem<platform::SwipeInput>();
    switch (e.kind) {
        case platform::PointerEvent::Kind::Down:
            swipes.PointerDown(0, e.position);
            pressAt_ = e.position;
            pressed_ = true;
            strokeLong_ = false;
            break;
        case platform::PointerEvent::Kind::Move:
            swipes.PointerMove(0, e.position);
            // A stroke that has once covered a swipe's distance has swiped, wherever it ends.
            if (pressed_ && (e.position - pressAt_).Length() >= swipes.minDistance) strokeLong_ = true;
            break;
        case platform::PointerEvent::Kind::Up: {
            swipes.PointerUp(0, e.position);
            if (!pressed_) break;
            pressed_ = false;
            // A press and release without a swipe's length of travel is a tap on whatever control it began on.
            if (strokeLong_ || (e.position - pressAt_).Length() >= swipes.minDistance) break;
            const auto& layout = Layout();
            platform::Button* down = platform::HitTestButton(layout, pressAt_);
            if (!down || down != platform::HitTestButton(layout, e.position)) break;
            const std::string path = platform::ObjectPathOf(down->gameObject());
            if (options_.session.traces.count("tap")) std::cout << "tap: " << path << '\n';
            if (path == kPauseControl) {
                pausedByFocus_ = false;
                SetPaused(true);
                break;
            }
            session_->Tap(*down);
            break;
        }
    }
}

void WindowGame::OnKey(platform::Key key, bool pressed) {
    if (key == platform::Key::F12) {
        if (!pressed) return;
        // The next free torvane-N.png in the working folder.
        for (int n = 1; n < 10000; ++n) {
            const std::string file = "torvane-" + std::to_string(n) + ".png";
            if (std::filesystem::exists(file)) continue;
            std::string error;
            if (SaveScreenshot(file, error))
                std::cerr << "torvane: saved " << file << '\n';
            else
                std::cerr << "torvane: " << error << '\n';
            break;
        }
        return;
    }
    if (watching_) {  // and so does any key
        if (pressed) leaveWatching_ = true;
        return;
    }
    if (key == platform::Key::Escape) {
        if (pressed) {
            pausedByFocus_ = false;
            SetPaused(!paused_);
        }
        return;
    }
    if (paused_) return;
    if (!pressed) {
        chords_.Release(key);
        return;
    }
    if (auto d = platform::DigitDirection(key)) {
        Queue(*d);
    } else if (auto chord = chords_.Press(key, window_.Time())) {
        Queue(*chord);
    }
}

void WindowGame::OnFocus(bool focused) {
    if (!focused && !paused_) {
        pausedByFocus_ = true;
        SetPaused(true);
    } else if (focused && paused_ && pausedByFocus_ && !KeepsPausedOnReturn()) {
        // The desktop window's return resumes; a page that comes back stays paused until a tap (a phone's
        // player may not be looking yet).
        pausedByFocus_ = false;
        SetPaused(false);
    }
}

void WindowGame::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (session_ && session_->appOrNull()) session_->SetApplicationPaused(paused);
}

bool WindowGame::Draw() {
    platform::App* app = ShownApp();
    if (!app) return false;
    app->MakeCurrent();  // what the renderer's references name, it finds in the world drawn
    const platform::Vector2Int fb = SyncScreen(*app);
    const char* overlay = window_.TouchScreen() ? kPausedOverlayTouch : kPausedOverlay;
    renderer_.Draw(app->world(), &app->assets(), fb.x, fb.y, paused_ ? overlay : "");
    return true;
}

void WindowGame::Show() {
    window_.SwapBuffers();
    const double now = window_.Time();
    if (lastShown_ >= 0) {
        frameTimes_.Add(now - lastShown_);
        AdaptScene(now - lastShown_);
    }
    lastShown_ = now;
}

void WindowGame::AdaptScene(double frameSeconds) {
    if (!playing_ || paused_ || options_.sceneScale != WindowGameOptions::kAdaptScene) return;
    if (!sceneScale_.AddFrame(frameSeconds)) return;
    renderer_.SetSceneScale(sceneScale_.scale());
    if (options_.timing) {
        const platform::Vector2Int fb = window_.FramebufferSize();
        std::cerr << "torvane: scene scale " << std::to_string(sceneScale_.scale()).substr(0, 4) << " ("
                  << static_cast<int>(static_cast<float>(fb.x) * sceneScale_.scale() + 0.5f) << "x"
                  << static_cast<int>(static_cast<float>(fb.y) * sceneScale_.scale() + 0.5f) << " of " << fb.x << "x"
                  << fb.y << " pixels)\n";
    }
}

void WindowGame::Present() {
    if (Draw()) Show();
}

bool WindowGame::SaveScreenshot(const std::string& file, std::string& error) {
    // Read before the frame is shown: once the buffers swap, the drawn picture is no longer there to read.
    const bool drawn = Draw();
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    const bool read = drawn && renderer_.ReadPixels(pixels, w, h);
    if (drawn) Show();
    if (!read) {
        error = "nothing has been drawn yet";
        return false;
    }
    return platform::WritePng(file, pixels, w, h, error);
}

void WindowGame::AfterFrame() {
    if (!renderEachFrame_) return;
    // As fast as possible, a scripted run shows at most one picture per display refresh: the frames between
    // are stepped but not drawn, so a long script is not held up by drawing what nobody can see. Where a
    // picture only shows once the script has returned to the host (a browser), none is drawn at all.
    const double now = window_.Time();
    if (PresentsShowAtOnce() && (options_.realtime || now - lastPresent_ >= kStep)) {
        Present();
        lastPresent_ = now;
    }
    window_.PollEvents();
    if (window_.ShouldClose()) throw WindowClosed{};
    if (options_.realtime && PresentsShowAtOnce()) {
        const double now = window_.Time();
        nextTick_ = std::max(nextTick_ + kStep, now - kStep);
        if (nextTick_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(nextTick_ - now));
    }
}

int WindowGame::Open() {
    platform::Steps steps;
    if (int code = BeginOpen(steps)) return code;
    if (int code = RunSteps(steps, std::numeric_limits<double>::infinity())) return code;
    FinishOpen();
    return 0;
}

int WindowGame::BeginOpen(platform::Steps& steps) {
    if (!platform::Window::DisplayAvailable()) {
        std::cerr << kNoDisplay << '\n';
        return 1;
    }
    platform::WindowOptions wo;
    wo.width = options_.width;
    wo.height = options_.height;
    wo.swapInterval = options_.vsync ? 1 : 0;
    std::string error;
    if (!window_.Open(wo, error)) {
#ifdef __EMSCRIPTEN__
        std::cerr << "torvane: this browser cannot show the game (it needs WebGL 2): " << error << '\n';
#else
        std::cerr << kNoDisplay << '\n';
#endif
        return 1;
    }
    window_.onPointer = [this](const platform::PointerEvent& e) { OnPointer(e); };
    window_.onKey = [this](platform::Key k, bool pressed) { OnKey(k, pressed); };
    window_.onFocus = [this](bool focused) { OnFocus(focused); };

    // The script is read and checked before the game starts, as the simulator does.
    if (!options_.script.empty()) {
        const std::optional<std::string> text = session::ReadScriptText(options_.script);
        if (!text) {
            std::cerr << "torvane: cannot read the script '" << options_.script << "'\n";
            return 2;
        }
        try {
            script_ = Commands().Parse(*text);
        } catch (const session::ScriptError& e) {
            std::cerr << "script:" << e.line << ": " << e.message << '\n';
            return 2;
        }
    }

    platform::RendererOptions ro;
    ro.fontFiles = FontFiles(options_.session.contentDir);
    ro.msaaSamples = options_.msaa;
    ro.timePasses = options_.timePasses;
    ro.insetRoot = "ShopPreview";
    ro.insetFrame = "Shop/PreviewArea/Preview";
    renderer_.Init(ro, steps, [](const std::string& error) {
        std::cerr << "torvane: cannot draw in this window: " << error << '\n';
        throw OpenFailed{1};
    });
    if (options_.sceneScale != WindowGameOptions::kAdaptScene) renderer_.SetSceneScale(options_.sceneScale);
    if (options_.replay.empty()) {
        if (int code = StartGame(&steps)) return code;
    } else {
        steps.Then([this] {
            if (int code = OpenReplay()) throw OpenFailed{code};
        });
    }
    // The first frame's models are loaded in a step of their own, before the step that draws it.
    steps.Then([this] {
        if (platform::App* app = ShownApp()) renderer_.Prepare(app->world(), &app->assets());
    });
    return 0;
}

int WindowGame::RunSteps(platform::Steps& steps, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::min(seconds, 3600.0));
    try {
        return session::ExitCodeOf([&] {
            while (steps.RunOne() && std::chrono::steady_clock::now() < until) {
            }
            return 0;
        });
    } catch (const OpenFailed& e) {
        return e.code;
    }
}

void WindowGame::FinishOpen() {
    Present();
    firstFrameSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - options_.started).count();
    if (options_.timing)
        std::cerr << "torvane: first interactive frame after " << static_cast<int>(firstFrameSeconds_ * 1000 + 0.5)
                  << " ms\n";
}

session::CommandTable WindowGame::Commands() {
    session::CommandTable table = session::SessionCommands();
    table.Add("screenshot", 1, 1, [this](const session::Command& c) -> session::Action {
        return [this, file = c.args[0], line = c.line](session::Session&) {
            std::string error;
            if (!SaveScreenshot(file, error)) throw session::ScriptError{line, "screenshot: " + error};
        };
    });
    // click PATH: a press and release at the middle of that control, through the same path as the mouse.
    table.Add("click", 1, 1, [this](const session::Command& c) -> session::Action {
        return [this, path = c.args[0], line = c.line](session::Session&) {
            std::string why;
            const std::optional<platform::Vector2> at = ControlCentre(path, why);
            if (!at) throw session::ScriptError{line, "click: " + why};
            OnPointer({platform::PointerEvent::Kind::Down, *at});
            OnPointer({platform::PointerEvent::Kind::Up, *at});
            TakeRequests();  // WATCH starts, or a click leaves the replay shown, as the next pass would
        };
    });
    // frames N steps what the window shows: the replay while one is shown.
    table.Add("frames", 1, 1, [this](const session::Command& c) -> session::Action {
        const long long n = session::ParseCount(c, 0, "the frame count");
        return [this, n](session::Session& s) {
            for (long long i = 0; watching_ && i < n; ++i) StepWatching();
            if (!watching_) s.StepFrames(n);
        };
    });
    return table;
}

std::optional<platform::Vector2> WindowGame::ControlCentre(const std::string& path, std::string& why) {
    platform::App* app = session_ ? session_->appOrNull() : nullptr;
    platform::GameObject* target = app ? app->world().Find(path) : nullptr;
    if (!target) {
        why = "there is no object '" + path + "'";
        return std::nullopt;
    }
    const auto& layout = Layout();
    const platform::CanvasElement* element = platform::FindElement(layout, target);
    if (!element || !target->activeInHierarchy()) {
        why = "'" + path + "' is not on the screen";
        return std::nullopt;
    }
    const platform::Vector2 at = platform::ElementCentre(*element);
    platform::Button* hit = platform::HitTestButton(layout, at);
    if (!hit || &hit->gameObject() != target) {
        why = "the middle of '" + path + "' does not reach its button";
        return std::nullopt;
    }
    return at;
}

int WindowGame::RunScript() {
    renderEachFrame_ = true;
    nextTick_ = window_.Time();
    if (watching_) {
        // A replay with --frames or --screenshot plays to its end as fast as a script does.
        while (!watching_->player->Done()) StepWatching();
        if (options_.frames) watching_->session->StepFrames(*options_.frames);
    } else {
        session_->Run(script_);
        if (options_.frames) session_->StepFrames(*options_.frames);
    }
    renderEachFrame_ = false;
    return 0;
}

bool WindowGame::PlayPass() {
    if (window_.ShouldClose()) return false;
    window_.PollEvents();
    TakeRequests();
    if (!session_ && !watching_) return false;  // the game could not start after a replay
    const double now = window_.Time();
    const double elapsed = std::clamp(now - lastPass_, 0.0, 0.25);
    lastPass_ = now;
    if (auto d = chords_.Poll(now)) Queue(*d);
    if (!paused_) {
        pending_ += elapsed;
        int steps = 0;
        while (pending_ >= kStep && steps < 5) {
            if (watching_)
                StepWatching();
            else
                session_->StepFrame();
            pending_ -= kStep;
            ++steps;
        }
        if (steps == 5) pending_ = 0;  // a slow machine plays slower rather than spiralling
        std::cout.flush();             // the game's lines appear as they happen, not when the buffer fills
    }
    Present();
    double wait = paused_ ? 0.25 : kStep - pending_;
    if (chords_.Pending()) wait = std::min(wait, chords_.Deadline() - window_.Time());
    window_.WaitEvents(std::max(0.0, wait - (window_.Time() - now)));
    return true;
}

int WindowGame::RunScripted() {
    const bool scripted = !options_.script.empty() || options_.frames || !options_.screenshot.empty();
    if (watching_ && !scripted) return kPlayOn;  // a replay shown at its own pace, then the game
    if (!scripted) return kPlayOn;
    try {
        RunScript();
    } catch (const WindowClosed&) {
        return 0;
    }
    if (!options_.screenshot.empty()) {
        std::string error;
        if (!SaveScreenshot(options_.screenshot, error)) {
            std::cerr << "torvane: " << error << '\n';
            return 1;
        }
    }
    if (options_.frames || !options_.screenshot.empty()) return 0;
    return kPlayOn;
}

int WindowGame::Run(std::shared_ptr<WindowGame> game) {
    if (PresentsShowAtOnce()) {
        if (int code = game->Open()) return code;
        const int code = game->PlayOn(game);
        std::cout.flush();
        return code;
    }
    // In a browser the start-up goes in slices of a few milliseconds, each in a task of its own, so that the page
    // paints and answers between them; the script and the game follow in the same loop, at the display's pace.
    auto steps = std::make_shared<platform::Steps>();
    if (int code = game->BeginOpen(*steps)) return code;
#ifdef __EMSCRIPTEN__
    pageGame = game.get();  // the loop keeps the game for the page's whole life
#endif
    RunFrameLoop([game, steps, playing = false]() mutable {
        if (playing) return game->PlayPass();
        if (!steps->Done()) {
            if (game->RunSteps(*steps, kStartSlice)) return false;  // the error is printed: the page shows it
            return true;
        }
        game->FinishOpen();  // a task of its own: drawing the first frame is the longest step
        SetPassesAsSoonAsPossible(false);
        playing = game->PlayOn(game) == kPlayOn;
        std::cout.flush();
        HostStarted();
        return playing;
    });
    SetPassesAsSoonAsPossible(true);  // once the loop exists, which starts at the display's pace
    return 0;
}

int WindowGame::PlayOn(const std::shared_ptr<WindowGame>& game) {
    const int code = session::ExitCodeOf([&] { return game->RunScripted(); });
    std::cout.flush();
    if (code != kPlayOn) {
        game->PrintFrameTimes();
        return code;
    }
    game->lastPass_ = game->window_.Time();
    game->playing_ = true;
    if (!PresentsShowAtOnce()) return kPlayOn;  // the page's frames run the passes from here
    RunFrameLoop([game] { return game->PlayPass(); });
    game->PrintFrameTimes();
    return 0;
}

void WindowGame::PrintFrameTimes() const {
    if (options_.timing) std::cerr << "torvane: " << frameTimes_.Summary() << '\n';
}

}  // namespace torvane_window

#ifdef __EMSCRIPTEN__
// The page's test hook (Module.torvaneControlAt in web/page.js): the middle of an on-screen control in
// framebuffer pixels from the bottom-left, "X Y", or "" with the reason on standard error.
extern "C" EMSCRIPTEN_KEEPALIVE const char* torvane_control_centre(const char* path) {
    static std::string answer;
    answer.clear();
    if (!torvane_window::pageGame) return answer.c_str();
    std::string why;
    if (const auto at = torvane_window::pageGame->ControlCentre(path, why))
        answer = std::to_string(at->x) + " " + std::to_string(at->y);
    else
        std::cerr << "torvane: " << why << '\n';
    return answer.c_str();
}

// The browser kill test's hook (bench/robust/browser_kills.mjs): a save committed from the page between frames,
// as the game commits one; it is kept once the page reports it (Module.savesKept).
extern "C" EMSCRIPTEN_KEEPALIVE int torvane_save_int(const char* key, int value) {
    platform::App* app = platform::App::CurrentOrNull();
    return app && app->store().SaveInt(key, value) ? 1 : 0;
}
#endif
