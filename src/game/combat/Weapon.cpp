/*
 * Turns a touch of the blade into damage, effects and a pause. Init ties the weapon to its owner,
 * Activate switches the collider, and OnCollisionEnter passes the power to the struck fighter
 * before starting AwaitNextCollision. The pause runs apart from the collider's state.
 */
#include "game/combat/Weapon.h"

#include "game/combat/Character.h"
#include "game/shared/IGameManager.h"
#include "platform/content/Fields.h"
#include "platform/physics/Collision.h"

namespace Torvane {

void Weapon::Describe(platform::TypeBuilder<Weapon>& t) {
    t.Field("col", &Weapon::col).Field("power", &Weapon::power).Field("hitInterval", &Weapon::hitInterval).Range(0, 5);
}

void Weapon::Init(Character& o, int32_t p) {
    // Set first, because the power bar is reached through the owner.
    owner = &o;
    power = p;
    owner->UpdatePowerUI(p);
}

void Weapon::UpdatePower(int32_t p) {
    power = p;
    owner->UpdatePowerUI(p);
}

void Weapon::Activate(bool on) { col->SetEnabled(on); }

Character* Weapon::Owner() const { return owner.Get(); }

bool Weapon::IsLive() const { return col && col->enabled(); }

void Weapon::OnCollisionEnter(const platform::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Ragdoll")) return;
    if (hasCollided) return;
    Character* struck = collision.gameObject->GetComponentInParent<Character>();
    // The blade may brush its own holder's body, which costs nothing and starts no pause.
    if (struck == owner.Get()) return;
    if (!struck) return;  // a body part outside any fighter: nothing to strike
    struck->OnCollision(power, collision);
    const platform::ContactPoint& contact = platform::At(collision.contacts, 0, "the contacts of a weapon hit");
    IGameManager& gm = *IGameManager::Instance();
    gm.PlayFX(0, contact.point, platform::Quaternion::LookRotation(contact.normal), nullptr, false, -1, true);
    gm.ShakeCam();
    StartRoutine("AwaitNextCollision", AwaitNextCollision());
}

// With the default 0.35 s, a hit at 1.00 s makes new touches count again from about 1.35 s.
platform::Routine Weapon::AwaitNextCollision() {
    hasCollided = true;
    co_await platform::WaitSeconds(hitInterval);
    hasCollided = false;
}

}  // namespace Torvane
