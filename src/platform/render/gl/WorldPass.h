// The world pass: the lit, shadowed shapes (and rigid meshes) of one view into the scene target.
#pragma once

#include <string>

#include "platform/render/gl/Programs.h"
#include "platform/render/gl/ShapeGeometry.h"
#include "platform/render/gl/Targets.h"

namespace platform::gl {

class WorldPass {
public:
    bool Init(std::string& error);
    void Release();
    // Draws with the view's uniform block bound and its viewport set; returns the draw calls made.
    int Draw(ShapeGeometry& shapes, const ShadowMap& shadow);

private:
    Program shapeProgram_;
    GLint shapeShadowMap_ = -1;
};

// The depth, cull and winding state the lit passes share, and its undoing.
void BeginLitState();
void EndLitState();

}  // namespace platform::gl
