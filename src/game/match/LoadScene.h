// The start-up scene's bootstrap: loads the scene with the authored build index as soon as it starts.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace platform {
template <class T>
class TypeBuilder;
class AssetDatabase;
}  // namespace platform

namespace Torvane {

class LoadScene : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<LoadScene>& t);
    void Start() override;
    int32_t Scene() const { return scene; }

private:
    int32_t scene = 1;  // build index of the scene to load
};

// A content check: every LoadScene of a scene, and the start-up scene itself, must lead to a match scene (one with
// a GameManager) through hand-overs; one that loads its own scene or goes round in a circle is a content error.
void RegisterSceneChecks(platform::AssetDatabase& db);

}  // namespace Torvane
