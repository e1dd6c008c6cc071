// Registers every component, record and enumeration of the game with the engine, and the game's asset kinds.
#pragma once

namespace platform {
class AssetDatabase;
}

namespace Torvane {

void RegisterGameTypes();  // idempotent; call once before content is loaded
void RegisterGameAssetLoaders(platform::AssetDatabase& db);

}  // namespace Torvane
