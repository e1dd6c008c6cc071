// A simple lit shape drawn at its object's pose: how models, weapons, floors and scenery look.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

template <class T>
class TypeBuilder;

class Shape : public Component {
public:
    static void Describe(TypeBuilder<Shape>& t);

    enum class Kind { Box, Sphere, Capsule, Cylinder };
    Kind kind = Kind::Box;
    Vector3 size =
        Vector3::One();  // box: extents; sphere: diameter in x; capsule/cylinder: (diameter, height, -) along Y
    Vector3 offset{};    // local offset of the shape's centre from the object
    Vector3 rotation{};  // local Euler angles of the shape, degrees
    Color color = Color::White();
    bool castShadow = true;
};

void RegisterShapeTypes();

}  // namespace platform
