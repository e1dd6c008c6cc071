/*
 * Registers the authored field as a build index and hands it to the world on Start.
 */
#include "game/match/LoadScene.h"

#include "platform/content/Fields.h"

namespace Torvane {

void LoadScene::Describe(platform::TypeBuilder<LoadScene>& t) { t.Field("scene", &LoadScene::scene).BuildIndex(); }

void LoadScene::Start() { gameObject().world().LoadScene(scene); }

}  // namespace Torvane
