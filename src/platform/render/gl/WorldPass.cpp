#include "platform/render/gl/WorldPass.h"

namespace platform::gl {

void BeginLitState(const ShadowMap& shadow) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the view mirrors Z (see Mat4::View)
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow.texture());
}

void EndLitState() {
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
}

bool WorldPass::Init(std::string& error) {
    if (!shapeProgram_.Build("shape", "shape.vert", "lit.frag", error)) return false;
    if (!meshProgram_.Build("mesh", false, false, "lit.frag", error)) return false;
    if (!sunlitProgram_.Build("mesh without shadows", false, false, "sunlit.frag", error)) return false;
    shapeShadowMap_ = shapeProgram_.Uniform("uShadowMap");
    meshShadowMap_ = meshProgram_.Uniform("uShadowMap");
    return true;
}

void WorldPass::Release() {
    shapeProgram_.Release();
    meshProgram_.Release();
    sunlitProgram_.Release();
}

int WorldPass::Draw(const ViewItems& view, ShapeGeometry& shapes, const ShadowMap& shadow) {
    BeginLitState(shadow);
    int calls = 0;
    // Models first: they stand in front of the floor and the walls, whose hidden pixels the depth test then
    // skips before shading.
    const auto draw = [&](const MeshProgram& program, bool receivers) {
        bool used = false;
        for (const MeshDraw& d : view.rigid) {
            if (d.receiveShadows != receivers) continue;
            if (!used) {
                program.Use();
                if (receivers) glUniform1i(meshShadowMap_, 1);
                used = true;
            }
            calls += program.Draw(d, view.joints);
        }
    };
    draw(sunlitProgram_, false);  // an arena's props, drawn first: they hide much of the ground behind them
    draw(meshProgram_, true);
    shapeProgram_.Use();
    glUniform1i(shapeShadowMap_, 1);
    calls += shapes.DrawAll();
    EndLitState();
    return calls;
}

}  // namespace platform::gl
