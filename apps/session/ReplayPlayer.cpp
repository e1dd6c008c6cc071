// A replay's match played again: the moment its scene is built is the one place where the recorded state is
// set, so that everything after it is the game's own doing.
#include "ReplayPlayer.h"

#include "platform/input/Swipe.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"

namespace session {
namespace {

constexpr int kMaxSettleFrames = 60;  // the services finish starting two frames after they are asked

}  // namespace

ReplayPlayer::ReplayPlayer(Session& session, Replay replay, const ReplayBase& base)
    : session_(session), replay_(std::move(replay)), base_(base) {}

ReplayPlayer::~ReplayPlayer() {
    // The session may play another replay, or live on without one.
    session_.onAppStarted = hostAppStarted_;
    session_.onSceneBuilding = nullptr;
}

void ReplayPlayer::OnSceneBuilding(int buildIndex) {
    if (!armed_ || buildIndex == 0) return;
    if (started_) {  // the match's scene has ended: what follows belongs to the next one
        ended_ = true;
        session_.SetMuted(true);
        return;
    }
    started_ = true;
    boundaryFrame_ = session_.frame();
    platform::App& app = session_.app();
    app.store() = platform::SaveStore::OpenInMemory();
    WriteStoredValues(replay_.store, base_, app.store());
    if (!replay_.coldStart) {
        app.world().random().SetState(replay_.random);
        app.world().clock().Restore(replay_.clock);
    }
    session_.SetMuted(false);
}

void ReplayPlayer::Start() {
    // Nothing a replay does may reach a viewer's save: its store is made in memory here, or it plays nothing.
    if (session_.options().savePath)
        throw std::logic_error("a replay plays on a store of its own, not on the save " + *session_.options().savePath);
    session_.SetMuted(true);
    hostAppStarted_ = session_.onAppStarted;
    session_.onAppStarted = [this](platform::App& app) {
        if (hostAppStarted_) hostAppStarted_(app);
        // The generator's seed and the store the match's app booted with, for whatever the start-up draws or reads.
        if (!replay_.coldStart) return;
        app.world().random().Seed(replay_.seed);
        WriteStoredValues(replay_.store, base_, app.store());
    };
    session_.onSceneBuilding = [this](int buildIndex) { OnSceneBuilding(buildIndex); };
    // A cold start's match scene is the one its boot hands over to; otherwise the app first settles as a running
    // app is (its services started), then loads the match scene. A session that played a replay before is such
    // an app already: nothing of that match reaches the next but what its scene's build sets anew.
    armed_ = replay_.coldStart;
    if (!session_.appOrNull())
        session_.Start();
    else if (replay_.coldStart)
        session_.Restart();
    if (!replay_.coldStart) {
        for (int i = 0; i < kMaxSettleFrames && !platform::AppEvents::IsInitialized(); ++i) session_.StepFrame();
        armed_ = true;
        session_.app().MakeCurrent();
        if (!session_.app().world().LoadScene(replay_.buildIndex))
            throw ReplayError("the replay's scene (build index " + std::to_string(replay_.buildIndex) +
                              ") is not one of this game's");
        session_.StepFrame();
    }
    if (!started_) throw ReplayError("the replay's match scene was not built");
    frame_ = session_.frame() - boundaryFrame_;
}

void ReplayPlayer::Deliver(const ReplayInput& input) {
    platform::App& app = session_.app();
    app.MakeCurrent();
    const auto direction = static_cast<platform::SwipeDirection>(input.direction);
    switch (input.kind) {
        case ReplayInput::Kind::Swipe:
            session_.Swipe(direction);
            break;
        case ReplayInput::Kind::FrameSwipe:
            app.world().GetSystem<platform::SwipeInput>().QueueSwipe(direction);
            break;
        case ReplayInput::Kind::Tap: {
            const auto controls = ControlsOf(app.world());
            if (input.control >= controls.size())
                throw ReplayError("the replay taps control " + std::to_string(input.control) + " of a screen with " +
                                  std::to_string(controls.size()) + ", so it cannot go on");
            session_.Tap(*controls[input.control]);
            break;
        }
        case ReplayInput::Kind::Pause:
            session_.SetApplicationPaused(true);
            break;
        case ReplayInput::Kind::Resume:
            session_.SetApplicationPaused(false);
            break;
    }
}

void ReplayPlayer::StepFrame() {
    if (Done()) return;
    while (!ended_ && next_ < replay_.inputs.size() && replay_.inputs[next_].frame <= frame_)
        Deliver(replay_.inputs[next_++]);
    if (frame_ >= replay_.frames) return;  // the inputs after the last frame (the recording ended there)
    session_.StepFrame();
    frame_ = session_.frame() - boundaryFrame_;
}

bool ReplayPlayer::LastStepChangesScene() {
    if (ended_ || frame_ + 1 != replay_.frames) return false;
    // The inputs of the last frame come first: the tap that loads the next match is one of them.
    while (next_ < replay_.inputs.size() && replay_.inputs[next_].frame <= frame_) Deliver(replay_.inputs[next_++]);
    return session_.app().world().SceneLoadQueued();
}

void ReplayPlayer::PlayToEnd() {
    while (!Done()) StepFrame();
}

}  // namespace session
