// The app as a device runs it: content checked and loaded, the save store opened, the world made, and the
// start-up scene loaded. The window and the simulator both run the game through this.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/content/Assets.h"
#include "platform/core/World.h"
#include "platform/save/SaveStore.h"

namespace platform {

struct AppOptions {
    std::filesystem::path contentDir = TORVANE_CONTENT_DIR;    // the built-in content unless given
    std::optional<std::filesystem::path> savePath;             // empty: an in-memory store
    uint64_t seed = 1;                                         // of the shared random generator
    std::function<void()> registerTypes;                       // the game's type registration
    std::function<void(AssetDatabase&)> registerAssetLoaders;  // the game's asset kinds
};

class App {
public:
    // Registers the engine's and the game's types and loads and checks every content file; a broken file
    // throws ContentError here, before the save store is opened. Then opens the store and makes the world.
    // A store handed in (a restart that keeps the previous run's store) is used instead of opening one.
    explicit App(AppOptions options, std::unique_ptr<SaveStore> store = nullptr);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App& Current();  // throws std::logic_error when no app runs
    static App* CurrentOrNull();

    // Loads the start-up scene (build index 0) and steps until the scene it hands over to has done its first
    // frame step, as a device shows its first interactive frame. Returns the frames stepped. Safe to call once.
    // onFrame, when given, runs before each frame step.
    int Boot(const std::function<void()>& onFrame = {}, int maxFrames = 600);
    void Step();  // one frame step, with this app current
    // With two apps alive at once (a replay watched beside the game), the one about to run becomes the current
    // app, and its world and assets the current ones, for what game code reaches through Current().
    void MakeCurrent();

    World& world() { return *world_; }
    AssetDatabase& assets() { return *assets_; }
    SaveStore& store() { return *store_; }
    std::unique_ptr<SaveStore> ReleaseStore();  // ends the app's use of the store; call only before destroying it
    const AppOptions& options() const { return options_; }

private:
    AppOptions options_;
    std::unique_ptr<AssetDatabase> assets_;
    std::unique_ptr<SaveStore> store_;
    std::unique_ptr<World> world_;
};

// The save store of the running app, for game code.
SaveStore& CurrentSaveStore();

}  // namespace platform
