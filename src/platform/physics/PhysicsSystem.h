// The physics kind of the frame: one rigid-body world per engine world. Each step it moves kinematic bodies to
// their transforms, simulates with the scaled frame time, writes dynamic poses back and reports contact begins.
#pragma once

#include <memory>

#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace platform {

class Collider;

namespace physics_detail {
class PhysicsWorld;
}

// Contact begins: when two colliders in the world start touching (they did not touch at the previous step),
// OnCollisionEnter runs once on every component of each of the two objects, disabled ones included, each told of
// the other object. A pair meets when one of its bodies is simulated (dynamic), or when one is free: kinematic
// and no puppet's part (a blade, a probe). So static colliders never meet each other, and a living puppet's
// parts meet neither static colliders nor another living puppet's parts: nothing could answer those contacts.
// Two body parts of one puppet never meet. A pair whose collider left the world during this step's callbacks is
// not reported any more.
// Several begins in one step come in the order of Bullet's contact manifolds. Every pair within reach (their
// bounds, grown by a few centimetres, overlap) holds one, but for two static colliders and two parts of one
// puppet: the pairs that never meet hold one as well, an empty one. A pair's manifold joins the end of the list
// in the first step the pair is within reach (several new ones in the order of Bullet's pair cache); when a pair
// goes (a collider leaves the world, or the pair leaves reach, which Bullet's broad phase may notice some steps
// late), the last manifold moves into its place.
// With a time scale of 0 the step does nothing at all. While no body is simulated the step runs Bullet's
// collision detection alone, no dynamics; Bullet's whole step runs while something is simulated.
class PhysicsSystem : public System {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    FramePhase Phase() const override { return FramePhase::Physics; }
    void Step() override;

    Vector3 gravity() const;     // metres per second squared; (0, -9.81, 0) at first
    void SetGravity(Vector3 g);  // applies to dynamic bodies from the next step
    int BodyCount() const;       // colliders in the physics world
    int PairCount() const;       // collider pairs within reach of each other that can meet: the tested ones
    bool AreTouching(const Collider& a, const Collider& b) const;  // as of the last step

    physics_detail::PhysicsWorld& impl() { return *impl_; }  // the engine's own kinds only (ragdoll)

private:
    World& world_;
    std::unique_ptr<physics_detail::PhysicsWorld> impl_;
};

}  // namespace platform
