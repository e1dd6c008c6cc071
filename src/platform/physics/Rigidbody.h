// Rigidbody: makes the colliders of its object and descendants move. Kinematic ones follow their transforms
// every physics step; a dynamic one is simulated and writes its pose back to its object's transform.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

template <class T>
class TypeBuilder;
class Collider;

namespace physics_detail {
class PhysicsWorld;
}

// A dynamic Rigidbody simulates the first enabled collider on its own object; any other collider on the object
// or below it is carried along kinematically, following its transform. A disabled Rigidbody counts as absent.
// The settings take effect when set; changing them re-enters the bodies into the world (contacts begin anew).
class Rigidbody : public Component {
public:
    static void Describe(TypeBuilder<Rigidbody>& t);
    void OnEnable() override;
    void OnDisable() override;

    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    float mass() const { return mass_; }  // kilograms
    void SetMass(float kilograms);        // values under 0.001 count as 0.001
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    float drag() const { return drag_; }                // fraction of the speed lost per second, 0 (none) to 1
    void SetDrag(float value);                          // clamped to [0, 1]
    float angularDrag() const { return angularDrag_; }  // likewise for the spin
    void SetAngularDrag(float value);

    // Of the simulated body; zero while the Rigidbody is kinematic or its collider is out of the world.
    Vector3 velocity() const;                   // metres per second
    Vector3 angularVelocity() const;            // radians per second, world axes
    void SetVelocity(Vector3 metresPerSecond);  // wakes the body; ignored while kinematic
    bool IsSleeping() const;                    // the simulated body has come to rest and is no longer integrated

private:
    friend class physics_detail::PhysicsWorld;
    Collider* DrivenCollider() const;  // the collider this Rigidbody simulates, when dynamic
    void Changed();                    // re-resolves the colliders it governs
    bool isKinematic_ = false;
    float mass_ = 1.0f;
    bool useGravity_ = true;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
};

}  // namespace platform
