// Start-up order matters: content is checked before the store is opened, so a broken file never touches a save.
#include "platform/app/App.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/app/EngineTypes.h"
#include "platform/content/Template.h"
#include "platform/core/CurrentStack.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"

namespace platform {
App::App(AppOptions options, std::unique_ptr<SaveStore> store)
    : options_(std::move(options)), store_(std::move(store)) {
    Steps steps;
    Begin(steps);
    steps.RunAll();
}

App::App(AppOptions options, std::unique_ptr<SaveStore> store, Steps& steps)
    : options_(std::move(options)), store_(std::move(store)) {
    Begin(steps);
}

void App::Begin(Steps& steps) {
    RegisterEngineTypes();
    if (options_.registerTypes) options_.registerTypes();
    assets_ = std::make_unique<AssetDatabase>(options_.contentDir);
    RegisterEngineAssetLoaders(*assets_);
    // A file that arrives late is checked as it arrives, as the content's own files are (and once: an object
    // that names it later finds it checked).
    assets_->late().check = [db = assets_.get()](const std::filesystem::path&, const std::string& path) {
        db->CheckFile(path);
    };
    if (options_.registerAssetLoaders) options_.registerAssetLoaders(*assets_);
    CheckContent(*assets_, steps);
    steps.Then([this] {
        if (!store_)
            store_ = std::make_unique<SaveStore>(options_.savePath ? SaveStore::Open(*options_.savePath)
                                                                   : SaveStore::OpenInMemory());
        world_ = std::make_unique<World>();
        // The services' journal lives beside a save file; an in-memory store keeps no journal.
        world_->GetSystem<ServicesJournal>().SetFile(
            store_->IsPersistent() ? std::optional(store_->Path().parent_path() / "services.jsonl") : std::nullopt);
        world_->random().Seed(options_.seed);
        RegisterBuildScenes(*world_, *assets_);
        CurrentStack<App>::Push(this);
    });
}

App::~App() {
    world_.reset();  // objects may read the store and assets while they are destroyed
    CurrentStack<App>::Remove(this);
}

App& App::Current() {
    App* app = CurrentStack<App>::Top();
    if (!app) throw std::logic_error("no app is running");
    return *app;
}

App* App::CurrentOrNull() { return CurrentStack<App>::Top(); }

void App::MakeCurrent() {
    CurrentStack<App>::MakeTop(this);
    CurrentStack<World>::MakeTop(world_.get());
    CurrentStack<AssetDatabase>::MakeTop(assets_.get());
}

void App::Step() {
    MakeCurrent();
    world_->Step();
}

int App::Boot(const std::function<void()>& onFrame, int maxFrames) {
    Steps steps;
    int frames = 0;
    Boot(
        steps, onFrame, [&frames](int n) { frames = n; }, maxFrames);
    steps.RunAll();
    return frames;
}

namespace {

// One frame step of the boot, queued again until the start-up scene has handed over to another.
struct BootFrame {
    struct State {
        std::string startup;
        int frames = 0;
        int maxFrames = 0;
        std::function<void()> onFrame;
        std::function<void(int)> done;
    };
    App* app;
    Steps* steps;
    std::shared_ptr<State> state;

    void operator()() const {
        app->MakeCurrent();
        World& world = app->world();
        const bool handedOver = world.ActiveScene() != state->startup;
        if (!handedOver && state->frames >= state->maxFrames) {
            Log::Error("the start-up scene '" + state->startup + "' loaded no other scene within " +
                       std::to_string(state->maxFrames) + " frames");
        } else {
            if (state->onFrame) state->onFrame();
            world.Step();
            ++state->frames;
            if (!handedOver) {
                steps->Then(*this);
                return;
            }
        }
        if (state->done) state->done(state->frames);
    }
};

}  // namespace

void App::Boot(Steps& steps, std::function<void()> onFrame, std::function<void(int frames)> done, int maxFrames) {
    auto state = std::make_shared<BootFrame::State>();
    state->maxFrames = maxFrames;
    state->onFrame = std::move(onFrame);
    state->done = std::move(done);
    steps.Then([this, state, &steps] {
        MakeCurrent();
        if (world_->SceneCount() == 0) throw std::runtime_error("the build list has no scenes");
        world_->LoadSceneNow(0);
        state->startup = world_->ActiveScene();
        steps.Then(BootFrame{this, &steps, state});
    });
}

std::unique_ptr<SaveStore> App::ReleaseStore() {
    world_.reset();
    return std::move(store_);
}

SaveStore& CurrentSaveStore() { return App::Current().store(); }

}  // namespace platform
