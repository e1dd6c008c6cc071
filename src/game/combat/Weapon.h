// A weapon held in a fighter's right hand: the only source of damage. Live only between the attack clip's
// activation events; a live blade that starts touching the other fighter's body deals its power.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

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
    Character* Owner() const { return owner.Get(); }

private:
    int32_t power = 5;
    float hitInterval = 0.35f;
    bool hasCollided = false;
    platform::Ref<Character> owner;
};

}  // namespace Torvane
