// A mesh from a glTF binary file drawn at its object's pose: the modelled fighters and weapons. A mesh with a
// skin is posed by the bones named by its joints, found by name among the object's descendants; a mesh without
// one is drawn rigidly. Colliders stay separate: what is drawn and what collides do not depend on each other.
#pragma once

#include <string>

#include "platform/content/ContentFile.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

template <class T>
class TypeBuilder;

class MeshRenderer : public Component {
public:
    static void Describe(TypeBuilder<MeshRenderer>& t);

    ContentFile mesh;             // the .glb file (checked to exist when the content loads)
    Color tint = Color::White();  // multiplies the mesh's own material colours
    bool castShadow = true;
    // False for what stands beyond the shadows' reach (an arena's walls and trees): drawn without the shadow
    // lookup, a cheaper fragment where it fills much of the screen.
    bool receiveShadows = true;

    // A brief glow over the whole mesh (a hit): `glow` (its alpha the strength) at once, fading out over
    // `seconds` of scaled game time, so slow motion draws it out. A new flash replaces one still running.
    void Flash(Color glow, float seconds);
    // The glow at scaled game time `now`: its colour times what is left of its strength; black when none runs.
    Color FlashAt(double now) const;

private:
    Color flashGlow_{0, 0, 0, 0};
    double flashStart_ = 0;
    float flashSeconds_ = 0;
};

void RegisterMeshRendererTypes();

}  // namespace platform
