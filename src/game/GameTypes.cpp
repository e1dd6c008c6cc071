// The list of the game's registered types; each class declares its own fields and operations.
#include "game/GameTypes.h"

#include "game/match/LoadScene.h"
#include "platform/content/Fields.h"

namespace Torvane {

void RegisterGameTypes() { platform::RegisterComponent<LoadScene>("LoadScene"); }

}  // namespace Torvane
