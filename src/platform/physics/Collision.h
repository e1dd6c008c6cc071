// What a component learns in OnCollisionEnter: the other object, its collider and where the two touch.
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Collider;
class GameObject;
class Transform;

// One point where two colliders touch, in world space.
struct ContactPoint {
    Vector3 point;   // metres, midway between the two surfaces
    Vector3 normal;  // unit length, pointing from the other collider towards the receiving one
};

// The record handed to OnCollisionEnter. The pointers name the other object and stay valid until the end of
// the frame; the record itself is reused by the physics step, so copy it to keep it past the callback.
struct Collision {
    Transform* transform = nullptr;      // the other object's transform
    GameObject* gameObject = nullptr;    // the other object
    Collider* collider = nullptr;        // the other collider
    std::vector<ContactPoint> contacts;  // at least one while a callback runs
};

}  // namespace platform
