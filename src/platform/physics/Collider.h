// Colliders: the shapes that take part in the physics world (capsule, sphere, box). A collider is in the world
// while it is enabled and its object active in the hierarchy; it is static unless a Rigidbody sits on its
// object or an ancestor, or a ragdoll puppet claims it as a body part.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

template <class T>
class TypeBuilder;

namespace physics_detail {
struct Body;
class PhysicsWorld;
}  // namespace physics_detail

// A collider's shape in its object's local space, before the object's scale applies.
struct ColliderShape {
    enum class Kind : uint8_t { Sphere, Capsule, Box };
    Kind kind = Kind::Sphere;
    Vector3 center{};               // metres, offset of the shape from the object's origin
    float radius = 0.5f;            // sphere and capsule
    float height = 2.0f;            // capsule: end to end, caps included
    int direction = 1;              // capsule: its long axis, 0 = X, 1 = Y, 2 = Z
    Vector3 size = Vector3::One();  // box: full edge lengths
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;
    static void Describe(TypeBuilder<Collider>& t);

    void OnEnable() override;   // enters the physics world
    void OnDisable() override;  // leaves it; contacts it had end silently

    virtual ColliderShape shape() const = 0;
    bool inPhysicsWorld() const;  // a body of it is in the physics world right now

    Vector3 center{};  // metres, in the object's local space

protected:
    Collider();

private:
    friend class physics_detail::PhysicsWorld;
    // A ragdoll puppet's hold on this collider: it decides the body's kind instead of any Rigidbody.
    struct Claim {
        uint32_t group = 0;       // non-zero: claimed; colliders of one group never test each other
        bool dynamic = false;     // simulated (a dead puppet) rather than following its transform
        float mass = 1.0f;        // kilograms, used when dynamic
        bool suppressed = false;  // kept out of the world (a disabled puppet)
    };
    std::unique_ptr<physics_detail::Body> body_;  // created on the first entry into the world
    Claim claim_;
    bool hooked_ = false;  // between OnEnable and OnDisable
};

class SphereCollider : public Collider {
public:
    static void Describe(TypeBuilder<SphereCollider>& t);
    ColliderShape shape() const override;
    float radius = 0.5f;  // metres, scaled by the largest axis of the object's scale
};

class CapsuleCollider : public Collider {
public:
    static void Describe(TypeBuilder<CapsuleCollider>& t);
    ColliderShape shape() const override;
    float radius = 0.5f;  // metres
    float height = 2.0f;  // metres end to end, caps included; never less than twice the radius in effect
    int direction = 1;    // long axis in the object's space: 0 = X, 1 = Y, 2 = Z
};

class BoxCollider : public Collider {
public:
    static void Describe(TypeBuilder<BoxCollider>& t);
    ColliderShape shape() const override;
    Vector3 size = Vector3::One();  // metres, full edge lengths along the object's axes
};

}  // namespace platform
