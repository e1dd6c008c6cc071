// The one list of engine kinds that content can name.
#include "platform/app/EngineTypes.h"

#include "platform/content/Template.h"

namespace platform {

void RegisterEngineTypes() {}

void RegisterEngineAssetLoaders(AssetDatabase& db) { RegisterCoreAssetLoaders(db); }

}  // namespace platform
