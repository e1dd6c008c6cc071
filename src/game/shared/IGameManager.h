// What the fighters, the shop entries and the settings ask of the match controller. GameManager (match/)
// implements it and registers itself as GameManager::instance; the folders below match/ reach that one
// registration through IGameManager::Instance(), so none of them includes the controller that includes them.
#pragma once

#include <cstdint>

#include "game/shared/Enums.h"
#include "game/shared/GameStartEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {
class AudioSource;
class GameObject;
class Transform;
}  // namespace platform

namespace Torvane {

class Agent;
class ResourcesManager;

class IGameManager : public platform::Component {
public:
    // GameManager::instance seen through this interface: empty while no controller is registered.
    static platform::Ref<IGameManager> Instance();

    virtual Torvane::ResourcesManager& ResourcesManager() const = 0;  // the data asset; lives as long as the app
    virtual Torvane::Agent& Agent() const = 0;                        // the opponent of this match
    virtual bool StartGame() const = 0;                               // a UI control started the match
    virtual bool GameOver() const = 0;                                // a fighter died
    virtual void OnGameOver(bool win) = 0;                            // win: the opponent died

    // The shared services (their index tables are the controller's).
    virtual void SetTimeScale(bool reset) = 0;
    virtual void ShakeCam() = 0;
    virtual void PlayFX(int32_t index, platform::Vector3 pos, platform::Quaternion rot, platform::Transform* parent,
                        bool setParent, int32_t subIndex, bool setLoc) = 0;
    // s: the source to play on; nullptr (or a destroyed one) plays on the controller's own source.
    virtual void PlaySFX(int32_t index, float pitch, platform::AudioSource* s, int32_t subIndex) = 0;
    virtual void AnimateArrow(float degrees, bool on) = 0;
    virtual platform::GameObject& GetWeapon(platform::Transform& r_hand) = 0;  // the selected weapon
    virtual platform::GameObject& GetWeapon(platform::Transform& r_hand, int32_t index) = 0;

    // The shop.
    virtual void SelectShopItem(ItemType type, int32_t index) = 0;
    virtual void DeselectOtherShopItems(ItemType type, int32_t index) = 0;

    GameStartEvent OnGameStart;  // both fighters subscribe when they are set up
};

}  // namespace Torvane
