// The one list of engine kinds that content can name.
#include "platform/app/EngineTypes.h"

#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixerSetup.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/content/Template.h"
#include "platform/fx/BladeTrail.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/input/Swipe.h"
#include "platform/media/Media.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/ragdoll/RagdollTypes.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shape.h"
#include "platform/render/SkyLight.h"
#include "platform/services/Services.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HostAction.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Sprite.h"

namespace platform {

// Calls the registration function of each engine module in turn, first for the component types,
// then, on one given database, for the asset loaders and media checks. App::Begin runs the type
// list before the game's own registerTypes, and the loader list on its newly made database before
// the game's loaders. Content is checked only after both, so an engine kind that content names has
// to be registered from here by then.
void RegisterEngineTypes() {
    RegisterUITypes();
    RegisterLayoutTypes();
    RegisterCameraTypes();
    RegisterShapeTypes();
    RegisterMeshRendererTypes();
    RegisterSkyLightTypes();
    RegisterInputTypes();
    RegisterServiceTypes();
    RegisterAnimationTypes();
    RegisterPhysicsTypes();
    RegisterRagdollTypes();
    RegisterTweenTypes();
    RegisterFxTypes();
    RegisterTrailTypes();
    RegisterAudioTypes();
    RegisterMixerSetupTypes();
    RegisterMusicTypes();
    RegisterHostActionTypes();
}

// The loaders go into the database passed in, so a process that makes a second App runs this again
// for that app's own database.
void RegisterEngineAssetLoaders(AssetDatabase& db) {
    RegisterCoreAssetLoaders(db);
    RegisterSpriteLoader(db);
    RegisterAnimationAssetLoaders(db);
    RegisterAudioAssetLoaders(db);
    RegisterMediaChecks(db);
}

}  // namespace platform
