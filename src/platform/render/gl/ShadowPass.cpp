/*
 * Renders casters' depth from the sun into one map per view slot. SizeFor picks a resolution, Fit
 * allocates the slot's map and writes the light matrix and texel size into the view, and Draw then
 * fills that map. Draw leaves the map's framebuffer and viewport bound, so the caller must bind
 * its own target afterwards.
 */
#include "platform/render/gl/ShadowPass.h"

#include <algorithm>
#include <cmath>

namespace platform::gl {

bool ShadowPass::Init(std::string& error) {
    return shapeProgram_.Build("shape shadow", "shape.vert", "depth.frag", error, "#define SHADOW\n") &&
           rigidProgram_.Build("mesh shadow", false, true, "depth.frag", error) &&
           skinnedProgram_.Build("skinned mesh shadow", true, true, "depth.frag", error);
}

void ShadowPass::Release() {
    shapeProgram_.Release();
    rigidProgram_.Release();
    skinnedProgram_.Release();
    for (ShadowMap& m : maps_) m.Release();
}

// With a 50-degree view focused 10 m away, 1080 pixels cover about 9.3 m, so a 4 m radius spans
// about 926 pixels and gets 1024 texels.
int ShadowPass::SizeFor(const View& view, int viewportHeight, float radius, float focusDistance) {
    const float metresHigh = 2 * std::max(focusDistance, 0.1f) * std::tan(view.fovDegrees * kDeg2Rad * 0.5f);
    const float pixels = 2 * radius * static_cast<float>(viewportHeight) / metresHigh;
    int size = 256;
    while (size < 1024 && size < pixels) size *= 2;
    return size;
}

bool ShadowPass::Fit(View& view, int slot, Vector3 centre, float radius, int size) {
    if (!maps_[slot].Ensure(size)) return false;
    const Vector3 light = view.look.lightDir;
    const Vector3 eye = centre - light * (radius * 3);
    // Up is nearly parallel to a steep light and would give no stable roll, so Forward replaces
    // it.
    const Quaternion rot =
        Quaternion::LookRotation(light, std::fabs(light.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    Mat4 lightView = Mat4::View(eye, rot);
    const float texel = 2 * radius / static_cast<float>(size);
    const Vector3 c = lightView.TransformPoint(centre);
    // Removes the centre's remainder within a texel: at 0.01 m per texel, 1.234 moves to 1.23.
    lightView.at(0, 3) -= c.x - std::floor(c.x / texel) * texel;
    lightView.at(1, 3) -= c.y - std::floor(c.y / texel) * texel;
    view.lightViewProj = Mat4::Ortho(-radius, radius, -radius, radius, 0.1f, radius * 6) * lightView;
    view.shadowTexel = 1.0f / static_cast<float>(size);
    return true;
}

int ShadowPass::Draw(int slot, const ViewItems& view, ShapeGeometry& shapes) {
    maps_[slot].Bind();
    // Clearing obeys the scissor box and depth mask, so both are reset first or stale depth could
    // survive.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    int calls = 0;
    const auto models = [&](const MeshProgram& program, const std::vector<MeshDraw>& draws) {
        bool used = false;
        for (const MeshDraw& d : draws) {
            if (!d.castShadow) continue;
            if (!used) program.Use(), used = true;
            calls += program.Draw(d, view.joints);
        }
    };
    models(skinnedProgram_, view.skinned);
    models(rigidProgram_, view.rigid);
    shapeProgram_.Use();
    calls += shapes.DrawCasters();
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    return calls;
}

}  // namespace platform::gl
