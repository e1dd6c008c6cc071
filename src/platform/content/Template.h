// Object templates and scenes authored as JSON hierarchies, and the building of live objects from them.
//
// An object entry: {"name", "tag", "active", "position", "rotation" (Euler degrees), "scale",
// "components": [{"type", "enabled", "fields": {...}}], "children": [...]}; or {"template": "templates/X.json",
// ...} to place a template, whose name, tag, active flag and placement the entry may override.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/content/Assets.h"
#include "platform/core/Steps.h"
#include "platform/core/World.h"

namespace platform {

// A template file: {"object": {...}}. Instantiating it builds a fresh copy of its hierarchy.
struct Template {
    std::string path;
    std::shared_ptr<const nlohmann::ordered_json> object;  // the hierarchy's root entry; never null once loaded
};

// Builds a copy under parent (or at the root), keeping the template's own local placement. Awake and OnEnable
// run once the whole copy exists; Start at the next frame step. Throws ContentError for a broken template.
GameObject& Instantiate(const Template& source, Transform* parent = nullptr);
GameObject& Instantiate(const AssetRef<Template>& source, Transform* parent = nullptr);  // throws if unset

// Builds the objects of a scene file ({"name", "objects": [...]}) into the world; references by path resolve
// against the scene's roots.
void BuildScene(World& world, AssetDatabase& assets, const std::string& path);

// Reads content/build.json ({"scenes": ["scenes/Startup.json", ...]}) and registers each scene with the world
// by its name and build index.
void RegisterBuildScenes(World& world, AssetDatabase& assets);

// The scene files of content/build.json in build order.
std::vector<std::string> BuildListPaths(AssetDatabase& assets);

// Builds every scene of the build list and every template under templates/ without running any hook, then runs
// the database's build and content checks, so that a broken file stops the program at start with a
// ContentError, before any save is touched. A missing content folder is one too.
void ValidateContent(AssetDatabase& assets);
// The same checks as steps, a file to a step, for a host that hands control back between them.
void CheckContent(AssetDatabase& assets, Steps& steps);

// Registers the loaders of the engine's own asset kinds (templates) with the database.
void RegisterCoreAssetLoaders(AssetDatabase& assets);

}  // namespace platform
