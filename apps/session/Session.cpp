// The session's app, frames, inputs and output. Every hook that prints is installed on the session's own world
// (and the diagnostic log, which the process shares, is filtered to it), so two sessions in one process each
// print only what their own game does.
#include "Session.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "game/GameTypes.h"
#include "game/combat/Agent.h"
#include "game/combat/Player.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/match/MatchTrace.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/UIEvents.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/HostAction.h"

namespace session {
namespace {

// "player" or "agent" for an animator under a fighter; empty for other models (the shop's previews).
std::string FighterOf(const platform::Component& c) {
    if (c.gameObject().GetComponentInParent<Torvane::Player>()) return "player";
    if (c.gameObject().GetComponentInParent<Torvane::Agent>()) return "agent";
    return {};
}

// Hits that took `before - after` health from a fighter struck by a weapon of power `power`: more than one
// contact can land in a frame, and the last hit may take less than the full power.
int HitsOf(int32_t before, int32_t after, int32_t power) {
    if (after >= before) return 0;
    if (power <= 0) return 1;
    return static_cast<int>((before - after + power - 1) / power);
}

}  // namespace

std::string Fixed3(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", std::fabs(v) < 0.0005 ? 0.0 : v);
    return buffer;
}

int64_t FramesOf(double seconds) { return static_cast<int64_t>(std::ceil(seconds * 60.0 - 1e-9)); }

Session::Session(SessionOptions options) : options_(std::move(options)) {}

std::vector<platform::Button*> ControlsOf(platform::World& world) {
    std::vector<platform::Button*> controls;
    for (platform::GameObject* root : world.Roots()) root->GetComponentsInChildren(controls, true);
    return controls;
}

Session::~Session() {
    Finish();
    app_.reset();
    if (logSink_) platform::Log::RemoveSink(logSink_);
}

void Session::Print(const std::string& line) {
    if (options_.quiet || muted_) return;
    std::string text = options_.timestamps ? "[" + std::to_string(frame_) + "] " + line : line;
    if (output) {
        output(text);
    } else {
        std::cout << text << '\n';
    }
}

platform::App& Session::app() {
    if (!app_) throw std::logic_error("the session has not started its app");
    return *app_;
}

void Session::HearWorld(platform::World& world) {
    world.onSceneLoaded = [this, &world](const std::string& scene) {
        Print("scene: " + scene);
        platform::HostActions::Apply(world);  // the controls of what this program does not offer go
    };
    platform::UIEvents::AddListener(world, [this](const std::string& event) {
        Print("ui-event: " + event);
        lastEvent_ = event;
        ++eventCount_;
    });
    world.GetSystem<platform::ServicesJournal>().AddListener(
        [this](const platform::ServiceCall& call) { Print(call.kind + ": " + call.text); });
    world.onSceneBuilding = [this](int buildIndex) { OnSceneBuilding(buildIndex); };
    if (options_.record) {
        // Every swipe the world delivers: between frames (a script's, a bot's) or in a frame's input phase.
        world.GetSystem<platform::SwipeInput>().onDeliver = [this](platform::SwipeDirection d) {
            Record(
                {0, stepping_ ? ReplayInput::Kind::FrameSwipe : ReplayInput::Kind::Swipe, static_cast<uint8_t>(d), 0});
        };
    }
    const auto& traces = options_.traces;
    auto& match = world.GetSystem<Torvane::MatchTrace>();
    if (traces.count("sfx")) {
        match.onSound = [this](int32_t index, int32_t variant, float pitch, platform::AudioSource& source) {
            Print("sfx: " + std::to_string(index) + " variant " + std::to_string(variant) + " pitch " + Fixed3(pitch) +
                  " source " + source.name());
        };
    }
    if (traces.count("fx")) {
        match.onEffect = [this](int32_t index, int32_t variant, bool play) {
            Print(play ? "fx: play " + std::to_string(index) + " variant " + std::to_string(variant)
                       : "fx: stop " + std::to_string(index));
        };
    }
    if (traces.count("anim")) {
        auto& animation = world.GetSystem<platform::AnimationSystem>();
        animation.onCrossFade = [this](platform::Animator& a, const std::string& state) {
            const std::string fighter = FighterOf(a);
            if (!fighter.empty()) Print("anim: " + fighter + " crossfade " + state);
        };
        animation.onEvent = [this](platform::Animator& a, const std::string& fn, const std::string& arg) {
            const std::string fighter = FighterOf(a);
            if (!fighter.empty()) Print("anim: " + fighter + " event " + fn + " " + arg);
        };
    }
}

void Session::StartApp(std::unique_ptr<platform::SaveStore> keptStore, platform::Steps& steps) {
    platform::AppOptions appOptions;
    appOptions.contentDir = options_.contentDir;
    if (options_.savePath) appOptions.savePath = *options_.savePath;
    appOptions.seed = options_.seed;
    appOptions.registerTypes = Torvane::RegisterGameTypes;
    appOptions.registerAssetLoaders = Torvane::RegisterGameAssetLoaders;
    // An app being made is not the session's app until its steps are done: the host sees none meanwhile.
    starting_ = true;
    try {
        making_ = std::make_unique<platform::App>(std::move(appOptions), std::move(keptStore), steps);
    } catch (...) {
        starting_ = false;
        throw;
    }
    steps.Then([this, &steps] {
        starting_ = false;
        app_ = std::move(making_);
        if (logFile_) logFile_->Open();  // the game runs: now the last session's log may make way
        HearWorld(app_->world());
        if (onAppStarted) onAppStarted(*app_);
        booting_ = true;
        app_->Boot(
            steps,
            [this] {
                if (stepping_) EndOfStep();
                ++frame_;
                stepping_ = true;
            },
            [this](int) {
                EndOfStep();
                booting_ = false;
                if (afterFrame) {
                    afterFrame(*app_);
                    app_->MakeCurrent();
                }
            });
    });
}

void Session::Start() {
    platform::Steps steps;
    Start(steps);
    steps.RunAll();
}

void Session::Start(platform::Steps& steps) {
    // The log is the process's; a line belongs to this session when its world is the one running, or when it
    // comes while this session's app is being made (content and store lines, before its world exists).
    if (!options_.logFile.empty()) logFile_ = std::make_unique<platform::LogFile>(options_.logFile);
    logSink_ = platform::Log::AddSink([this](platform::LogLevel level, std::string_view line) {
        const platform::World* running = platform::World::CurrentOrNull();
        if (!starting_ && !(app_ && running == &app_->world())) return;
        Print((level == platform::LogLevel::Error ? "error: " : "log: ") + std::string(line));
        if (logFile_) logFile_->Write(level, line);
    });
    StartApp(nullptr, steps);
}

void Session::Restart() {
    EndRecording();  // the app quits: its match ends with it
    auto store = app().ReleaseStore();
    app_.reset();
    HandOverRecordings();
    platform::Steps steps;
    StartApp(std::move(store), steps);
    steps.RunAll();
}

void Session::StepFrame() {
    ++frame_;
    stepping_ = true;
    app().Step();
    EndOfStep();
    HandOverRecordings();
    if (afterFrame) {
        afterFrame(*app_);
        app_->MakeCurrent();  // the host's hook may have run another app
    }
}

void Session::StepFrames(int64_t count) {
    for (int64_t i = 0; i < count; ++i) StepFrame();
}

bool Session::StepUntilEvent(const std::string& event, double seconds) {
    const int64_t limit = FramesOf(seconds);
    const int64_t seen = eventCount_;
    for (int64_t i = 0; i < limit; ++i) {
        StepFrame();
        if (eventCount_ > seen && lastEvent_ == event) return true;
    }
    return false;
}

bool Session::PlayBot(sim::Bot& bot, double seconds, HitCount* hits) {
    const int64_t limit = FramesOf(seconds);
    for (int64_t i = 0; i < limit; ++i) {
        app().MakeCurrent();
        Torvane::GameManager* gm = Torvane::GameManager::instance.Get();
        if (gm && gm->GameOver()) return true;
        bot.Tick(*this);
        const int32_t playerBefore = gm ? gm->PlayerFighter().Health() : 0;
        const int32_t agentBefore = gm ? gm->Agent().Health() : 0;
        StepFrame();
        if (hits && gm && Torvane::GameManager::instance.Get() == gm) {
            const Torvane::Weapon* playerWeapon = gm->PlayerFighter().Weapon();
            const Torvane::Weapon* agentWeapon = gm->Agent().Weapon();
            hits->given += HitsOf(agentBefore, gm->Agent().Health(), playerWeapon ? playerWeapon->Power() : 0);
            hits->taken += HitsOf(playerBefore, gm->PlayerFighter().Health(), agentWeapon ? agentWeapon->Power() : 0);
        }
    }
    Torvane::GameManager* gm = Torvane::GameManager::instance.Get();
    return gm && gm->GameOver();
}

void Session::Run(const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& step : steps) {
        app().MakeCurrent();
        step.run(*this);
    }
}

void Session::Swipe(platform::SwipeDirection direction) {
    app().MakeCurrent();
    platform::SwipeFinger finger;
    app_->world().GetSystem<platform::SwipeInput>().Deliver(direction, finger);
}

void Session::Tap(platform::Button& control) {
    app().MakeCurrent();
    // A tap on a host's control (watch, share) asks the program, not the game: no input of the match.
    const bool hostControl = control.gameObject().GetComponent<platform::HostAction>() != nullptr;
    if (recording_ && !hostControl && control.interactable() && control.isActiveAndEnabled()) {
        const auto controls = ControlsOf(app_->world());
        const auto at = std::find(controls.begin(), controls.end(), &control);
        ReplayInput tap{0, ReplayInput::Kind::Tap, 0, static_cast<uint32_t>(at - controls.begin())};
        if (at == controls.end() || tap.control >= kMaxReplayControls)
            recording_->exact = false;  // a control outside the world's hierarchy: no replay can name it
        else
            Record(tap);
    }
    control.Click();
}

bool Session::TapControlFor(std::string_view operation) {
    for (platform::Button* control : ControlsOf(app().world())) {
        if (!control->interactable() || !control->isActiveAndEnabled()) continue;
        for (const platform::ButtonCall& call : control->onClick())
            if (call.operation == operation) {
                Tap(*control);
                return true;
            }
    }
    return false;
}

void Session::SetApplicationPaused(bool paused) {
    app().MakeCurrent();
    Record({0, paused ? ReplayInput::Kind::Pause : ReplayInput::Kind::Resume, 0, 0});
    app_->world().SetApplicationPaused(paused);
}

void Session::NoteDirectChange() {
    if (recording_) recording_->exact = false;
}

// --- recording ---

void Session::Record(ReplayInput input) {
    if (!recording_) return;
    input.frame = recording_->replay.frames;
    recording_->replay.inputs.push_back(input);
}

void Session::EndOfStep() {
    stepping_ = false;
    if (!recording_) return;
    if (recording_->begunThisStep) {
        recording_->begunThisStep = false;
    } else {
        ++recording_->replay.frames;
    }
    if (!recording_->gameOver)
        if (Torvane::GameManager* gm = Torvane::GameManager::instance.Get(); gm && gm->GameOver())
            recording_->gameOver = true;
}

void Session::OnSceneBuilding(int buildIndex) {
    if (onSceneBuilding) onSceneBuilding(buildIndex);
    if (!options_.record) return;
    // The step in progress was the last of the match before.
    if (recording_ && stepping_ && !recording_->begunThisStep) ++recording_->replay.frames;
    EndRecording();
    if (buildIndex == 0) return;  // the start-up scene is no match
    if (onMatchBegins) onMatchBegins();
    platform::World& world = app_->world();
    Recording r;
    r.replay.buildIndex = buildIndex;
    r.replay.coldStart = booting_;
    if (booting_) {
        r.replay.seed = options_.seed;
    } else {
        r.replay.random = world.random().GetState();
        r.replay.clock = world.clock().GetState();
    }
    r.entries = app_->store().Entries();
    r.begunThisStep = stepping_;
    recording_ = std::move(r);
}

void Session::EndRecording() {
    if (!recording_) return;
    recording_->number = ++recorded_;
    if (onMatchEnded) onMatchEnded(recording_->number, recording_->gameOver);
    ended_.push_back(std::move(*recording_));
    recording_.reset();
}

RecordedMatch Session::Recorded(const Recording& r) const {
    const ReplayBase& base = ReplayBase::For(options_.contentDir);
    RecordedMatch m{r.number, r.replay, r.gameOver, r.exact};
    m.replay.content = base.content;
    m.replay.store = StoredDifferences(r.entries, base);
    return m;
}

void Session::HandOverRecordings() {
    // Between frames: making the stored values' base may boot the game once (ReplayBase::For).
    auto ended = std::move(ended_);
    ended_.clear();
    for (const Recording& r : ended)
        if (onReplay) onReplay(Recorded(r));
    if (recording_ && recording_->gameOver && !recording_->gameOverHandedOver && onGameOver) {
        recording_->gameOverHandedOver = true;
        if (auto match = CurrentMatch()) onGameOver(*match);
    }
    if (app_) app_->MakeCurrent();
}

std::optional<RecordedMatch> Session::CurrentMatch() const {
    if (!recording_) return std::nullopt;
    Recording so_far = *recording_;
    so_far.number = recorded_ + 1;
    RecordedMatch m = Recorded(so_far);
    if (app_) app_->MakeCurrent();
    return m;
}

void Session::Finish() {
    EndRecording();
    HandOverRecordings();
}

}  // namespace session
