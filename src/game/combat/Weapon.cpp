#include "game/combat/Weapon.h"

#include "game/combat/Character.h"
#include "platform/content/Fields.h"

namespace Torvane {

void Weapon::Describe(platform::TypeBuilder<Weapon>& t) {
    t.Field("power", &Weapon::power).Field("hitInterval", &Weapon::hitInterval).Range(0, 5);
}

void Weapon::Init(Character& o, int32_t p) {
    owner = &o;
    power = p;
    owner->UpdatePowerUI(p);
}

void Weapon::UpdatePower(int32_t p) {
    power = p;
    owner->UpdatePowerUI(p);
}

}  // namespace Torvane
