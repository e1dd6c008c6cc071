#include "platform/render/gl/WorldPass.h"

namespace platform::gl {

void BeginLitState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the view mirrors Z (see Mat4::View)
}

void EndLitState() {
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
}

bool WorldPass::Init(std::string& error) {
    if (!shapeProgram_.Build("shape", "shape.vert", "lit.frag", error)) return false;
    shapeShadowMap_ = shapeProgram_.Uniform("uShadowMap");
    return true;
}

void WorldPass::Release() { shapeProgram_.Release(); }

int WorldPass::Draw(ShapeGeometry& shapes, const ShadowMap& shadow) {
    BeginLitState();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow.texture());
    shapeProgram_.Use();
    glUniform1i(shapeShadowMap_, 1);
    const int calls = shapes.DrawAll();
    EndLitState();
    return calls;
}

}  // namespace platform::gl
