// Registration of the animation kind's content types and loaders.
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/Animator.h"
#include "platform/content/Fields.h"

namespace platform {

// Makes the animation types known to the content system by name, and gives the asset database the
// functions that load clips and controllers.
void RegisterAnimationTypes() {
    std::vector<std::pair<std::string, int>> values;
    // LastBone serves as the end of the range and is not registered itself; each bone's name is
    // paired with its numeric value.
    for (int i = 0; i < static_cast<int>(HumanBodyBones::LastBone); ++i)
        values.emplace_back(HumanBodyBoneName(static_cast<HumanBodyBones>(i)), i);
    RegisterEnum<HumanBodyBones>("HumanBodyBones", std::move(values));
    RegisterRecord<AnimatorBone>();
    RegisterComponent<Animator>("Animator");
}

void RegisterAnimationAssetLoaders(AssetDatabase& assets) {
    assets.RegisterLoader<AnimationClip>(
        [](AssetDatabase& db, const std::string& path) { return LoadAnimationClip(db, path); });
    assets.RegisterLoader<AnimatorController>(
        [](AssetDatabase& db, const std::string& path) { return LoadAnimatorController(db, path); });
}

}  // namespace platform
