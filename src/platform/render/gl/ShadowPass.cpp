#include "platform/render/gl/ShadowPass.h"

#include <cmath>

namespace platform::gl {

bool ShadowPass::Init(std::string& error) {
    return shapeProgram_.Build("shape shadow", "shape.vert", "depth.frag", error, "#define SHADOW\n");
}

void ShadowPass::Release() {
    shapeProgram_.Release();
    map_.Release();
}

bool ShadowPass::Fit(View& view, Vector3 centre, float radius, int size) {
    if (!map_.Ensure(size)) return false;
    const Vector3 eye = centre - kLightDir * (radius * 3);
    const Quaternion rot =
        Quaternion::LookRotation(kLightDir, std::fabs(kLightDir.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    Mat4 lightView = Mat4::View(eye, rot);
    const float texel = 2 * radius / static_cast<float>(size);
    const Vector3 c = lightView.TransformPoint(centre);
    lightView.at(0, 3) -= c.x - std::floor(c.x / texel) * texel;
    lightView.at(1, 3) -= c.y - std::floor(c.y / texel) * texel;
    view.lightViewProj = Mat4::Ortho(-radius, radius, -radius, radius, 0.1f, radius * 6) * lightView;
    view.shadowTexel = 1.0f / static_cast<float>(size);
    return true;
}

int ShadowPass::Draw(ShapeGeometry& shapes) {
    map_.Bind();
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shapeProgram_.Use();
    const int calls = shapes.DrawCasters();
    glDisable(GL_POLYGON_OFFSET_FILL);
    return calls;
}

}  // namespace platform::gl
