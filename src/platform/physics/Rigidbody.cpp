// Rigidbody settings and the read-outs of its simulated body.
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace platform {

// Holds the settings of a simulated object and reads its motion back from Bullet. Each setter
// stores its value and calls Changed, which has the physics world refresh the colliders on this
// object and below it. The velocity and sleep calls keep no pointer to a body: each one looks up
// the driven collider and then its body afresh, so they answer with zero or false when nothing is
// being simulated.
void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("isKinematic", &Rigidbody::isKinematic_);
    t.Field("mass", &Rigidbody::mass_).Range(0.001, 1e6);
    t.Field("useGravity", &Rigidbody::useGravity_);
    t.Field("drag", &Rigidbody::drag_).Range(0, 1);
    t.Field("angularDrag", &Rigidbody::angularDrag_).Range(0, 1);
}

void Rigidbody::OnEnable() { Changed(); }
void Rigidbody::OnDisable() { Changed(); }

void Rigidbody::Changed() {
    // Without a physics system nothing is in a world yet; the colliders resolve their kind when they enter.
    if (auto* system = gameObject().world().FindSystem<PhysicsSystem>()) system->impl().RefreshBelow(gameObject());
}

void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    Changed();
}

// There is no early return for an equal value, so every call refreshes the colliders, even with
// the same mass. An argument of 0 or -5 is stored as 0.001.
void Rigidbody::SetMass(float kilograms) {
    mass_ = std::max(kilograms, 0.001f);
    Changed();
}

void Rigidbody::SetUseGravity(bool value) {
    if (useGravity_ == value) return;
    useGravity_ = value;
    Changed();
}

void Rigidbody::SetDrag(float value) {
    drag_ = std::clamp(value, 0.0f, 1.0f);
    Changed();
}

void Rigidbody::SetAngularDrag(float value) {
    angularDrag_ = std::clamp(value, 0.0f, 1.0f);
    Changed();
}

// Component order decides: when the first collider is disabled or being destroyed, the next usable
// one takes its place.
Collider* Rigidbody::DrivenCollider() const {
    for (const auto& c : gameObject().components())
        if (auto* collider = dynamic_cast<Collider*>(c.get());
            collider && collider->enabled() && !collider->IsDestroying())
            return collider;
    return nullptr;
}

namespace {

// Gives null without a driven collider, a physics system or a body, and also when the body is not
// dynamic, so callers need just one test. The collider owns the body, so use the pointer at once
// and don't store it.
btRigidBody* SimulatedBody(const Rigidbody& rb, Collider* driven) {
    if (!driven) return nullptr;
    auto* system = rb.gameObject().world().FindSystem<PhysicsSystem>();
    if (!system) return nullptr;
    const physics_detail::Body* body = system->impl().FindBody(*driven);
    return body && body->kind == physics_detail::BodyKind::Dynamic ? body->rigid.get() : nullptr;
}

}  // namespace

Vector3 Rigidbody::velocity() const {
    const btRigidBody* body = SimulatedBody(*this, DrivenCollider());
    return body ? physics_detail::FromBt(body->getLinearVelocity()) : Vector3{};
}

Vector3 Rigidbody::angularVelocity() const {
    const btRigidBody* body = SimulatedBody(*this, DrivenCollider());
    return body ? physics_detail::FromBt(body->getAngularVelocity()) : Vector3{};
}

void Rigidbody::SetVelocity(Vector3 metresPerSecond) {
    if (btRigidBody* body = SimulatedBody(*this, DrivenCollider())) {
        body->setLinearVelocity(physics_detail::ToBt(metresPerSecond));
        // Bullet does not integrate a sleeping body, so without this a new velocity would move
        // nothing.
        body->activate(true);
    }
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* body = SimulatedBody(*this, DrivenCollider());
    // Without a simulated body this is false, so false does not prove that something is moving.
    return body && !body->isActive();
}

}  // namespace platform
