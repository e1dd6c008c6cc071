// A weapon held in a fighter's right hand: the only source of damage. Live only between the attack clip's
// activation events; a live blade that starts touching the other fighter's body deals its power, then ignores
// every contact for its hit interval.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/physics/Collider.h"

namespace platform {
template <class T>
class TypeBuilder;
}

namespace Torvane {

class Character;

class Weapon : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<Weapon>& t);

    int32_t Power() const { return power; }
    void Init(Character& o, int32_t p);  // binds the weapon and shows p on the owner's power bar
    void UpdatePower(int32_t p);
    void Activate(bool on);  // switches the blade's collider
    Character* Owner() const;
    bool HasCollided() const { return hasCollided; }
    bool IsLive() const;  // the blade's collider is on: an attack can land

    void OnCollisionEnter(const platform::Collision& collision) override;

private:
    platform::Routine AwaitNextCollision();

    platform::Ref<platform::CapsuleCollider> col;
    int32_t power = 5;
    float hitInterval = 0.35f;
    bool hasCollided = false;
    platform::Ref<Character> owner;
};

}  // namespace Torvane
