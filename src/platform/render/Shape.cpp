/*
 * Binds Shape's members to the field names used for it, and registers the component and the names
 * of its kinds.
 */
#include "platform/render/Shape.h"

#include "platform/content/Fields.h"

namespace platform {

void Shape::Describe(TypeBuilder<Shape>& t) {
    t.Field("kind", &Shape::kind)
        .Field("size", &Shape::size)
        .Field("offset", &Shape::offset)
        .Field("rotation", &Shape::rotation)
        .Field("color", &Shape::color)
        .Field("castShadow", &Shape::castShadow);
}

void RegisterShapeTypes() {
    // The numbers must follow the declaration order of Shape::Kind.
    RegisterEnum<Shape::Kind>("ShapeKind", {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}});
    RegisterComponent<Shape>("Shape");
}

}  // namespace platform
