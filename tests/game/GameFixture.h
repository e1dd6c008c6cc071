// Runs the real game headless on the built-in content with an in-memory store, booted as a device boots.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/GameTypes.h"
#include "game/match/GameManager.h"
#include "platform/app/App.h"
#include "platform/ui/Graphic.h"

namespace testing_support {

inline platform::AppOptions GameOptions() {
    platform::AppOptions options;
    options.registerTypes = Torvane::RegisterGameTypes;
    options.registerAssetLoaders = Torvane::RegisterGameAssetLoaders;
    return options;
}

class GameFixture : public ::testing::Test {
protected:
    // Starts the app on the given store (fresh in memory by default) and boots into the match scene.
    void StartApp(std::unique_ptr<platform::SaveStore> store = nullptr) {
        if (!store) store = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
        app = std::make_unique<platform::App>(GameOptions(), std::move(store));
        if (onWorld) onWorld(app->world());
        app->Boot();
    }
    // A cold start that keeps only the store.
    void Restart() {
        auto store = app->ReleaseStore();
        app.reset();
        StartApp(std::move(store));
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) app->Step();
    }
    // Steps until the reloaded match scene has run its start-up.
    void StepIntoNewScene() {
        const platform::ObjectHandle before = Torvane::GameManager::instance->Handle();
        for (int i = 0;
             i < 10 && (!Torvane::GameManager::instance || Torvane::GameManager::instance->Handle() == before); ++i)
            app->Step();
    }
    Torvane::GameManager& gm() { return *Torvane::GameManager::instance; }
    Torvane::ResourcesManager& rm() { return gm().ResourcesManager(); }
    platform::SaveStore& store() { return app->store(); }
    std::string Label(const char* field) { return gm().LabelByName(field)->text(); }

    std::unique_ptr<platform::App> app;
    // Runs on each new app's world before it boots: where a test hangs its listeners and trace hooks.
    std::function<void(platform::World&)> onWorld;
};

}  // namespace testing_support
