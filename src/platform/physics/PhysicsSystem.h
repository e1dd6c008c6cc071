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
// the other object. A pair that goes on touching begins once; one that parts and touches again begins again, and
// so does a collider that left the world and came back.
//
// Which pairs meet: a pair meets when one of its bodies is simulated (dynamic), or when one is free: kinematic
// and no puppet's part (a blade, a probe). So static colliders never meet each other, and a living puppet's parts
// meet neither static colliders nor another living puppet's parts: nothing could answer those contacts. Two parts
// of one puppet never meet, nor do a puppet's parts and a free body below the puppet's object (the blade in its
// hand).
//
// The begins of one step are decided on the state at the start of its contact phase: the poses the bodies took
// at this step (and where the simulation moved them). Every begin so decided is delivered, whatever a callback
// before it does: a collider it switches off, moves or re-enters changes the next step, never a begin of this one
// (a component being destroyed hears nothing more). So when two blades begin touching in the same step, each the
// other side's body, both begins are delivered, whichever comes first and whatever its callbacks switch off.
//
// Their order is the colliders' creation order (Component::creationOrder): the begins by the older collider of
// each pair, then by the younger one; each begin goes to the older collider's object first. Where and in what
// order pairs came within reach, or the library's own lists, decide nothing.
//
// While no body is simulated (both fighters alive), the engine finds the pairs itself: each free body against
// every body it can meet whose bounds, grown by two centimetres, overlap its own; Bullet tests them with its
// narrow phase and keeps their contacts in its persistent manifolds, and Bullet's world holds no body at all. The
// first simulated body puts every body into Bullet's world, which steps (dynamics, and its broad phase for the
// pairs with a simulated body) until the step after the last one left. With a time scale of 0, or a step under
// 1.2e-7 s, the step does nothing at all.
class PhysicsSystem : public System {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    FramePhase Phase() const override { return FramePhase::Physics; }
    void Step() override;

    Vector3 gravity() const;     // metres per second squared; (0, -9.81, 0) at first
    void SetGravity(Vector3 g);  // applies to dynamic bodies from the next step
    int BodyCount() const;       // colliders in the physics world
    int PairCount() const;       // pairs within reach at the last step that can meet: the tested ones
    bool AreTouching(const Collider& a, const Collider& b) const;  // as of the last step

    physics_detail::PhysicsWorld& impl() { return *impl_; }  // the engine's own kinds only (ragdoll)

private:
    World& world_;
    std::unique_ptr<physics_detail::PhysicsWorld> impl_;
};

}  // namespace platform
