// Start-up order matters: content is checked before the store is opened, so a broken file never touches a save.
#include "platform/app/App.h"

#include <stdexcept>

#include "platform/app/EngineTypes.h"
#include "platform/content/Template.h"
#include "platform/core/CurrentStack.h"
#include "platform/media/Media.h"
#include "platform/services/Services.h"

namespace platform {
App::App(AppOptions options, std::unique_ptr<SaveStore> store)
    : options_(std::move(options)), store_(std::move(store)) {
    RegisterEngineTypes();
    if (options_.registerTypes) options_.registerTypes();
    assets_ = std::make_unique<AssetDatabase>(options_.contentDir);
    RegisterEngineAssetLoaders(*assets_);
    assets_->late().check = CheckMediaFile;  // a file that arrives late is checked as it arrives
    if (options_.registerAssetLoaders) options_.registerAssetLoaders(*assets_);
    ValidateContent(*assets_);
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
    MakeCurrent();
    if (world_->SceneCount() == 0) throw std::runtime_error("the build list has no scenes");
    world_->LoadSceneNow(0);
    // The start-up scene hands over by loading another scene; that scene's first frame step ends the boot.
    const std::string startup = world_->ActiveScene();
    int frames = 0;
    while (frames < maxFrames && world_->ActiveScene() == startup) {
        if (onFrame) onFrame();
        world_->Step();
        ++frames;
    }
    if (world_->ActiveScene() == startup) {
        Log::Error("the start-up scene '" + startup + "' loaded no other scene within " + std::to_string(maxFrames) +
                   " frames");
        return frames;
    }
    if (onFrame) onFrame();
    world_->Step();
    return frames + 1;
}

std::unique_ptr<SaveStore> App::ReleaseStore() {
    world_.reset();
    return std::move(store_);
}

SaveStore& CurrentSaveStore() { return App::Current().store(); }

}  // namespace platform
