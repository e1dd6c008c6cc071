// The window's replays: the game's session records every match and keeps the last ones beside the saved game;
// a replay given on the command line (or in the page's address) is shown before the game starts; WATCH on the
// game-over screen shows the match just played, and in a browser SHARE hands its link to the system or the
// clipboard. A replay shown runs in a session of its own, on an in-memory store, while the game's waits.
#include <iostream>
#include <variant>

#include "FrameLoop.h"
#include "Replay.h"
#include "SessionOptions.h"
#include "ShareLink.h"
#include "WindowGame.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/HostAction.h"

namespace torvane_window {

platform::App* WindowGame::ShownApp() {
    if (watching_) return watching_->session->appOrNull();
    return session_ ? session_->appOrNull() : nullptr;
}

int WindowGame::StartGame(platform::Steps* steps) {
    session::SessionOptions options = options_.session;
    options.record = true;  // every match, for WATCH, SHARE and the ring
    session_ = std::make_unique<session::Session>(options);
    const bool audio = options_.audio;
    session_->onAppStarted = [this, audio](platform::App& app) {
        ConnectLateContent(app.assets());
        if (audio) app.world().GetSystem<platform::AudioSystem>().UseOpenAL();
        auto& host = app.world().GetSystem<platform::HostActions>();
        host.offered = {"watch"};
        if (CanShareLinks()) host.offered.insert("share");
        host.onRequest = [this](platform::HostAction& control) { OnHostRequest(control); };
        // The ring lives beside a saved game; read when the game first starts, so a damaged one is reported
        // among its lines.
        if (!ring_ && app.store().IsPersistent())
            ring_ = std::make_unique<session::ReplayRing>(app.store().Path().parent_path() / "replays.txt");
    };
    session_->afterFrame = [this](platform::App&) { AfterFrame(); };
    // A match is kept at its game over, so that a tab closed on the game-over screen keeps it too, and kept
    // again whole (WATCH, the revive, what follows) when its scene ends.
    auto keep = [this](const session::RecordedMatch& match, bool whole) {
        if (!ring_ || !match.gameOver) return;
        const std::string code = session::EncodeReplay(match.replay);
        const bool kept = whole && match.number == keptAtGameOver_ ? ring_->ReplaceNewest(code) : ring_->Add(code);
        if (!kept) std::cerr << "torvane: cannot keep the match in " << ring_->file().string() << '\n';
        keptAtGameOver_ = whole ? 0 : match.number;
        PersistSavedFiles();
    };
    session_->onGameOver = [keep](const session::RecordedMatch& match) { keep(match, false); };
    session_->onReplay = [keep](const session::RecordedMatch& match) { keep(match, true); };
    return session::ExitCodeOf([&] {
        if (steps)
            session_->Start(*steps);
        else
            session_->Start();
        return 0;
    });
}

int WindowGame::OpenReplay() {
    // A replay that cannot be played says so in one line; a scripted run then ends, a player's goes on to the
    // game (a link that was cut short still opens the game).
    const bool scripted = options_.frames || !options_.screenshot.empty();
    auto refuse = [&](const std::string& why) {
        std::cerr << "torvane: " << why << '\n';
        return scripted ? 2 : StartGame();
    };
    std::string why;
    const std::optional<std::string> text = session::ReadReplayFile(options_.replay, why);
    if (!text) return refuse(why);
    return session::ExitCodeOf([&] {
        auto decoded = session::DecodeReplay(*text, session::ReplayBase::For(options_.session.contentDir));
        if (auto* refused = std::get_if<session::ReplayRefusal>(&decoded)) return refuse(refused->message);
        if (!StartWatching(std::get<session::Replay>(decoded), true)) return scripted ? 2 : StartGame();
        return 0;
    });
}

bool WindowGame::StartWatching(const session::Replay& replay, bool printing) {
    auto watching = std::make_unique<Watching>();
    session::SessionOptions options;
    options.contentDir = options_.session.contentDir;
    options.traces = options_.session.traces;
    options.quiet = !printing;  // WATCH keeps the game's console to the game's lines
    watching->printing = printing;
    watching->session = std::make_unique<session::Session>(options);
    const bool audio = options_.audio;
    watching->session->onAppStarted = [audio](platform::App& app) {
        ConnectLateContent(app.assets());
        if (audio) app.world().GetSystem<platform::AudioSystem>().UseOpenAL();
    };
    watching->session->afterFrame = [this](platform::App&) { AfterFrame(); };
    watching->player = std::make_unique<session::ReplayPlayer>(*watching->session, replay,
                                                               session::ReplayBase::For(options_.session.contentDir));
    try {
        watching->player->Start();
    } catch (const session::ReplayError& e) {
        std::cerr << "torvane: " << e.what() << '\n';
        return false;
    }
    // The game's sound waits while the replay's plays.
    if (platform::App* game = session_ ? session_->appOrNull() : nullptr)
        game->world().GetSystem<platform::AudioSystem>().OnApplicationPause(true);
    watching_ = std::move(watching);
    leaveWatching_ = false;
    return true;
}

void WindowGame::StopWatching() {
    leaveWatching_ = false;
    if (!watching_) return;
    watching_.reset();
    pending_ = 0;
    if (!session_) {
        // A replay from the command line or a link came first: the game itself follows.
        if (int code = StartGame()) std::cerr << "torvane: the game could not start (exit code " << code << ")\n";
        return;
    }
    platform::App& game = session_->app();
    game.MakeCurrent();
    if (!paused_) game.world().GetSystem<platform::AudioSystem>().OnApplicationPause(false);
}

void WindowGame::TakeRequests() {
    if (leaveWatching_) StopWatching();
    if (watchRequested_) {
        watchRequested_ = false;
        if (auto match = session_ ? session_->CurrentMatch() : std::nullopt) StartWatching(match->replay, false);
    }
}

void WindowGame::StepWatching() {
    // At its end the replay holds its last picture until it is left: the game-over screen, not the next match
    // that its last step would build (a script's run plays that step too, for the lines it prints).
    if (!watching_ || watching_->player->Done()) return;
    try {
        if (!renderEachFrame_ && watching_->player->LastStepChangesScene()) return;
        watching_->player->StepFrame();
    } catch (const session::ReplayError& e) {
        std::cerr << "torvane: " << e.what() << '\n';
        leaveWatching_ = true;
    }
}

void WindowGame::OnHostRequest(platform::HostAction& control) {
    if (control.action() == "watch") {
        watchRequested_ = true;  // at the next pass: not inside the game's own tap
    } else if (control.action() == "share") {
        const auto match = session_ ? session_->CurrentMatch() : std::nullopt;
        if (!match) return;
        // In the tap itself: browsers share or copy only while a user's gesture is being handled. The copy's
        // confirmation comes later; the control may be gone by then.
        const platform::Ref<platform::HostAction> asked = &control;
        ShareLink(session::EncodeReplay(match->replay), [this, asked](bool copied) {
            if (!session_ || !session_->appOrNull()) return;
            session_->app().MakeCurrent();
            if (platform::HostAction* shown = asked.Get())
                shown->Confirm(copied ? "LINK COPIED" : "THE LINK IS ON THE CONSOLE");
        });
    }
}

}  // namespace torvane_window
