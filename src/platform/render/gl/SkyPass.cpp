#include "platform/render/gl/SkyPass.h"

#include <algorithm>
#include <cmath>

namespace platform::gl {
namespace {

// Cells of the sky's grid: the colour changes with height, so many rows and few columns; a row spans under
// two degrees of a 50-degree view, fine enough for the horizon's band.
constexpr int kGridColumns = 8, kGridRows = 32;
// The glow fades under one step of 8-bit colour at about 11 degrees from the sun; the square reaches past it.
constexpr float kSunExtent = 0.21f;

}  // namespace

bool SkyPass::Init(std::string& error) {
    if (!sky_.Build("sky", "sky.vert", "sky.frag", error)) return false;
    if (!sun_.Build("sun", "sun.vert", "sun.frag", error)) return false;
    cameraBasis_ = sky_.Uniform("uCameraBasis");
    tanHalfFov_ = sky_.Uniform("uTanHalfFov");
    grid_ = sky_.Uniform("uGrid");
    zenith_ = sky_.Uniform("uZenith");
    horizon_ = sky_.Uniform("uHorizon");
    ground_ = sky_.Uniform("uGround");
    sunViewProj_ = sun_.Uniform("uViewProj");
    sunDir_ = sun_.Uniform("uSunDir");
    sunRight_ = sun_.Uniform("uSunRight");
    sunUp_ = sun_.Uniform("uSunUp");
    sunExtent_ = sun_.Uniform("uSunExtent");
    glGenVertexArrays(1, &vao_);
    return true;
}

void SkyPass::Release() {
    sky_.Release();
    sun_.Release();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    vao_ = 0;
}

int SkyPass::Draw(const View& view) {
    const Quaternion q = view.rotation;
    const Vector3 r = q * Vector3::Right(), u = q * Vector3::Up(), f = q * Vector3::Forward();
    const float basis[9] = {r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z};
    const float tanY = std::tan(view.fovDegrees * kDeg2Rad * 0.5f);
    const float tanX = tanY * view.aspect;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    sky_.Use();
    glUniformMatrix3fv(cameraBasis_, 1, GL_FALSE, basis);
    glUniform2f(tanHalfFov_, tanX, tanY);
    glUniform2i(grid_, kGridColumns, kGridRows);
    const Look& look = view.look;
    glUniform3f(zenith_, look.zenith.x, look.zenith.y, look.zenith.z);
    glUniform3f(horizon_, look.horizon.x, look.horizon.y, look.horizon.z);
    glUniform3f(ground_, look.groundFar.x, look.groundFar.y, look.groundFar.z);
    glDrawArrays(GL_TRIANGLES, 0, kGridColumns * kGridRows * 6);
    int calls = 1;

    // The glow only where the view can show it: within the view's corner angle plus the glow's own.
    const Vector3 toSun = -look.lightDir;
    const float cornerAngle = std::atan(std::sqrt(tanX * tanX + tanY * tanY));
    if (std::acos(std::clamp(Vector3::Dot(f, toSun), -1.0f, 1.0f)) < cornerAngle + std::atan(kSunExtent) * 1.5f) {
        const Vector3 side =
            std::fabs(toSun.y) > 0.99f ? Vector3::Right() : Vector3::Cross(Vector3::Up(), toSun).Normalized();
        const Vector3 up = Vector3::Cross(toSun, side);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        sun_.Use();
        glUniformMatrix4fv(sunViewProj_, 1, GL_FALSE, view.viewProj.m);
        glUniform3f(sunDir_, toSun.x, toSun.y, toSun.z);
        glUniform3f(sunRight_, side.x, side.y, side.z);
        glUniform3f(sunUp_, up.x, up.y, up.z);
        glUniform1f(sunExtent_, kSunExtent);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisable(GL_BLEND);
        ++calls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    return calls;
}

}  // namespace platform::gl
