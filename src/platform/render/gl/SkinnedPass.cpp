/*
 * Draws the view's skinned meshes with one lit program; an empty list returns before any GL state
 * is touched, otherwise every mesh draws between BeginLitState and EndLitState and the draw calls
 * are summed.
 */
#include "platform/render/gl/SkinnedPass.h"

#include "platform/render/gl/WorldPass.h"

namespace platform::gl {

bool SkinnedPass::Init(std::string& error) {
    if (!program_.Build("skinned mesh", true, false, "lit.frag", error)) return false;
    shadowMap_ = program_.Uniform("uShadowMap");
    return true;
}

void SkinnedPass::Release() { program_.Release(); }

int SkinnedPass::Draw(const ViewItems& view, const ShadowMap& shadow) {
    if (view.skinned.empty()) return 0;
    BeginLitState(shadow);
    program_.Use();
    glUniform1i(shadowMap_, 1);
    int calls = 0;
    for (const MeshDraw& d : view.skinned) calls += program_.Draw(d, view.joints);
    EndLitState();
    return calls;
}

}  // namespace platform::gl
