// PhysicsSystem: the frame's physics phase, stepping the Bullet world with the scaled frame time.
#include "platform/physics/PhysicsSystem.h"

#include "platform/physics/detail/PhysicsWorld.h"

namespace platform {

PhysicsSystem::PhysicsSystem(World& world)
    : world_(world), impl_(std::make_unique<physics_detail::PhysicsWorld>(world)) {}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::Step() { impl_->Step(world_.clock().deltaTime()); }

Vector3 PhysicsSystem::gravity() const { return impl_->gravity(); }
void PhysicsSystem::SetGravity(Vector3 g) { impl_->SetGravity(g); }
int PhysicsSystem::BodyCount() const { return impl_->BodyCount(); }
int PhysicsSystem::PairCount() const { return impl_->PairCount(); }
bool PhysicsSystem::AreTouching(const Collider& a, const Collider& b) const { return impl_->AreTouching(a, b); }

}  // namespace platform
