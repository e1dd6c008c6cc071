// The world pass: the lit, shadowed shapes and rigid models (weapons, scenery) of one view.
#pragma once

#include <string>

#include "platform/render/gl/MeshProgram.h"
#include "platform/render/gl/Programs.h"
#include "platform/render/gl/ShapeGeometry.h"
#include "platform/render/gl/Targets.h"

namespace platform::gl {

class WorldPass {
public:
    bool Init(std::string& error);
    void Release();
    // Draws with the view's uniform block bound and its viewport set; returns the draw calls made.
    int Draw(const ViewItems& view, ShapeGeometry& shapes, const ShadowMap& shadow);

private:
    Program shapeProgram_;
    MeshProgram meshProgram_;
    MeshProgram sunlitProgram_;  // rigid models that receive no shadows
    GLint shapeShadowMap_ = -1, meshShadowMap_ = -1;
};

// The depth, cull and winding state the lit passes share, with the shadow map bound; and its undoing.
void BeginLitState(const ShadowMap& shadow);
void EndLitState();

}  // namespace platform::gl
