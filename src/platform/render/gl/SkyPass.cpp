#include "platform/render/gl/SkyPass.h"

#include <cmath>

namespace platform::gl {

bool SkyPass::Init(std::string& error) {
    if (!program_.Build("sky", "sky.vert", "sky.frag", error)) return false;
    cameraBasis_ = program_.Uniform("uCameraBasis");
    tanHalfFov_ = program_.Uniform("uTanHalfFov");
    zenith_ = program_.Uniform("uZenith");
    horizon_ = program_.Uniform("uHorizon");
    ground_ = program_.Uniform("uGround");
    sunDir_ = program_.Uniform("uSunDir");
    glGenVertexArrays(1, &vao_);
    return true;
}

void SkyPass::Release() {
    program_.Release();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    vao_ = 0;
}

int SkyPass::Draw(const View& view) {
    const Quaternion q = view.rotation;
    const Vector3 r = q * Vector3::Right(), u = q * Vector3::Up(), f = q * Vector3::Forward();
    const float basis[9] = {r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z};
    const float tanY = std::tan(view.fovDegrees * kDeg2Rad * 0.5f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    program_.Use();
    glUniformMatrix3fv(cameraBasis_, 1, GL_FALSE, basis);
    glUniform2f(tanHalfFov_, tanY * view.aspect, tanY);
    glUniform3f(zenith_, kZenith.x, kZenith.y, kZenith.z);
    glUniform3f(horizon_, kHorizon.x, kHorizon.y, kHorizon.z);
    glUniform3f(ground_, kGroundFar.x, kGroundFar.y, kGroundFar.z);
    glUniform3f(sunDir_, kLightDir.x, kLightDir.y, kLightDir.z);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    return 1;
}

}  // namespace platform::gl
