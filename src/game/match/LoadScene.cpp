// The start-up scene's hand-over, and the content check that every hand-over leads to the match.
#include "game/match/LoadScene.h"

#include <map>
#include <memory>
#include <set>

#include "game/match/GameManager.h"
#include "platform/content/ContentError.h"
#include "platform/content/Fields.h"
#include "platform/content/Template.h"
#include "platform/core/GameObject.h"

namespace Torvane {

void LoadScene::Describe(platform::TypeBuilder<LoadScene>& t) { t.Field("scene", &LoadScene::scene).BuildIndex(); }

void LoadScene::Start() { gameObject().world().LoadScene(scene); }

namespace {

// What each scene of the build list hands over to, and whether it is a match scene (it has a GameManager).
struct SceneGraph {
    struct Loader {
        std::string object;  // the object path of the LoadScene
        int32_t target;
    };
    std::map<std::string, std::vector<Loader>> loaders;  // by scene file
    std::set<std::string> matches;
};

template <class T>
std::vector<T*> ComponentsIn(platform::World& world) {
    std::vector<T*> found;
    for (platform::GameObject* root : world.Roots()) root->GetComponentsInChildren<T>(found, true);
    return found;
}

}  // namespace

void RegisterSceneChecks(platform::AssetDatabase& db) {
    auto graph = std::make_shared<SceneGraph>();
    db.AddBuildCheck([graph](const platform::AssetDatabase::Built& built) {
        if (!built.scene) return;
        auto& loaders = graph->loaders[built.file];
        for (LoadScene* load : ComponentsIn<LoadScene>(built.world))
            loaders.push_back({platform::ObjectPathOf(load->gameObject()), load->Scene()});
        if (!ComponentsIn<GameManager>(built.world).empty()) graph->matches.insert(built.file);
    });
    db.AddContentCheck([graph](platform::AssetDatabase& assets) {
        const std::vector<std::string> scenes = platform::BuildListPaths(assets);
        // The scenes from which a match scene is reached by hand-overs, worked out backwards from the matches.
        std::set<std::string> reaches(graph->matches);
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [file, loaders] : graph->loaders) {
                if (reaches.count(file)) continue;
                for (const auto& l : loaders)
                    if (l.target >= 0 && static_cast<size_t>(l.target) < scenes.size() &&
                        reaches.count(scenes[static_cast<size_t>(l.target)])) {
                        reaches.insert(file);
                        grew = true;
                        break;
                    }
            }
        }
        const std::string& startup = scenes.front();
        if (!reaches.count(startup) && graph->loaders[startup].empty())
            throw platform::ContentError(startup, "",
                                         "the start-up scene (build index 0) is no match scene and has no LoadScene, "
                                         "so the game never gets past it");
        for (const auto& [file, loaders] : graph->loaders)
            for (const auto& l : loaders) {
                const std::string& target = scenes[static_cast<size_t>(l.target)];
                if (reaches.count(target)) continue;
                throw platform::ContentError(
                    file, "",
                    "the LoadScene on '" + l.object + "' loads build index " + std::to_string(l.target) + " (" +
                        target + (target == file ? ", this scene itself" : "") +
                        "), from which no hand-over reaches a match scene (one with a GameManager)");
            }
    });
}

}  // namespace Torvane
