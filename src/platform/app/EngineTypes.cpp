// The one list of engine kinds that content can name.
#include "platform/app/EngineTypes.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/content/Template.h"
#include "platform/input/Swipe.h"
#include "platform/render/Shape.h"
#include "platform/services/Services.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace platform {

void RegisterEngineTypes() {
    RegisterUITypes();
    RegisterCameraTypes();
    RegisterShapeTypes();
    RegisterInputTypes();
    RegisterServiceTypes();
}

void RegisterEngineAssetLoaders(AssetDatabase& db) {
    RegisterCoreAssetLoaders(db);
    RegisterSpriteLoader(db);
}

}  // namespace platform
