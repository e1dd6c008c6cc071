/*
 * Builds one variant of mesh.vert by prepending defines, keeps the uniform locations it looks up,
 * and sets those uniforms for each model drawn. Build must succeed before Draw, and Use must make
 * the program current first, because the glUniform calls write to whichever program is current.
 */
#include "platform/render/gl/MeshProgram.h"

#include "platform/render/Model.h"
#include "platform/render/gl/Models.h"

namespace platform::gl {

bool MeshProgram::Build(const char* name, bool skinned, bool shadow, const char* fragment, std::string& error) {
    std::string defines = "#define MAX_JOINTS " + std::to_string(kMaxModelJoints) + "\n";
    if (skinned) defines += "#define SKINNED\n";
    if (shadow) defines += "#define SHADOW\n";
    if (!program_.Build(name, "mesh.vert", fragment, error, defines)) return false;
    skinned_ = skinned;
    model_ = program_.Uniform("uModel");
    joints_ = program_.Uniform("uJoints");
    tint_ = program_.Uniform("uTint");
    glow_ = program_.Uniform("uGlow");
    return true;
}

int MeshProgram::Draw(const MeshDraw& draw, const std::vector<float>& joints) const {
    if (skinned_) {
        const size_t first = static_cast<size_t>(draw.firstJoint) * kJointFloats;
        const size_t count = draw.model->jointNames.size();
        // A palette too short for this model's joints skips the draw and counts zero calls, rather
        // than reading past the end of the vector.
        if (first + count * kJointFloats > joints.size()) return 0;
        glUniform4fv(joints_, static_cast<GLsizei>(count * 3), joints.data() + first);
    } else {
        glUniformMatrix4fv(model_, 1, GL_FALSE, draw.world.m);
    }
    if (tint_ >= 0) glUniform4f(tint_, draw.tint.r, draw.tint.g, draw.tint.b, draw.tint.a);
    if (glow_ >= 0) {
        // Display colour to linear light, times the strength left.
        const Color g = draw.glow;
        // With red 0.4 and alpha 0.5 this gives 0.16 / 0.5 = 0.32, which is 0.8 squared times 0.5;
        // zero alpha gives no glow.
        const float s = g.a > 0 ? 1.0f / g.a : 0.0f;
        glUniform3f(glow_, g.r * g.r * s, g.g * g.g * s, g.b * g.b * s);
    }
    draw.model->mesh.Draw();
    return 1;
}

}  // namespace platform::gl
