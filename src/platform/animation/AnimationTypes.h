// Registration of the animation kind: the Animator component, its bone map record and enumeration, and the
// loaders of clips and controllers. Behaviour classes register themselves with RegisterBehaviour<T>.
#pragma once

namespace platform {

class AssetDatabase;

void RegisterAnimationTypes();                              // once at start, before any content is read
void RegisterAnimationAssetLoaders(AssetDatabase& assets);  // AnimationClip and AnimatorController loaders

}  // namespace platform
