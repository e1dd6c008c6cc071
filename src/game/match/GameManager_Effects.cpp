// The match's shared services: slow motion and weapon spawning.
#include "game/match/GameManager.h"
#include "platform/content/Template.h"
#include "platform/core/World.h"

namespace Torvane {

void GameManager::SetTimeScale(bool reset) {
    if (!slowMotion) return;
    if (reset) {
        platform::Time::SetTimeScale(1);
        return;
    }
}

platform::GameObject& GameManager::GetWeapon(platform::Transform& r_hand) {
    return GetWeapon(r_hand, resourcesManager->SelectedWeapon());
}

platform::GameObject& GameManager::GetWeapon(platform::Transform& r_hand, int32_t index) {
    WeaponData& record = platform::At(resourcesManager->Weapons(), index, "the weapons");
    platform::GameObject& spawned = platform::Instantiate(record.ObjectTemplate(), &r_hand);
    spawned.transform().SetLocalPosition(record.Postion());
    spawned.transform().SetLocalEulerAngles(record.Rotation());
    spawned.transform().SetLocalScale(record.Scale());
    return spawned;
}

}  // namespace Torvane
