// The collider components: their authored fields and their entry into and exit from the physics world.
#include "platform/physics/Collider.h"

#include "platform/content/Fields.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace platform {

// Defined here, as the destructor is, because the unique_ptr member needs the complete Body, which
// the header only declares.
Collider::Collider() = default;

Collider::~Collider() {
    // Normally OnDisable has taken the body out already; this covers a collider freed without its hooks.
    if (body_ && body_->owner) {
        hooked_ = false;
        body_->owner->Refresh(*this);
    }
}

void Collider::Describe(TypeBuilder<Collider>& t) { t.Field("center", &Collider::center); }

void Collider::OnEnable() {
    // Set before Refresh, which reads it to decide whether the collider belongs in the world. A
    // suppressed claim still keeps it out.
    hooked_ = true;
    gameObject().world().GetSystem<PhysicsSystem>().impl().Refresh(*this);
}

void Collider::OnDisable() {
    hooked_ = false;
    // A collider that never entered, or whose world has already let it go, has no owner and
    // nothing to leave.
    if (body_ && body_->owner) body_->owner->Refresh(*this);
}

// The body outlives its stay in the world for reuse, so its existence alone proves nothing; Leave
// clears the owner.
bool Collider::inPhysicsWorld() const { return body_ && body_->owner; }

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Field("radius", &SphereCollider::radius).Range(0, 100);
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius).Range(0, 100);
    t.Field("height", &CapsuleCollider::height).Range(0, 100);
    t.Field("direction", &CapsuleCollider::direction).Range(0, 2);
}

// Unscaled values; the physics world applies the scale and takes the caps off the height: at unit
// scale, height 2 and radius 0.5 leave a cylinder of 1.
ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::size); }

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

}  // namespace platform
