// The settings screen's buttons forward to the settings record.
#include "game/match/GameManager.h"

namespace Torvane {

void GameManager::SetSfxSettings() { settingsManager.SetSfxSettings(); }
void GameManager::SetVibrateSettings() { settingsManager.SetVibrateSettings(); }
void GameManager::SetMusicSettings() { settingsManager.SetMusicSettings(); }

}  // namespace Torvane
