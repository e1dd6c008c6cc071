// Registration of the engine's own component types and asset loaders.
#pragma once

namespace platform {

class AssetDatabase;

void RegisterEngineTypes();                          // idempotent
void RegisterEngineAssetLoaders(AssetDatabase& db);  // templates and the other engine asset kinds

}  // namespace platform
