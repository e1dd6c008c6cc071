// A program that draws models (mesh.vert): rigid or skinned, lit or into a shadow map, with the per-draw
// uniforms set from a MeshDraw.
#pragma once

#include <string>
#include <vector>

#include "platform/render/gl/DrawList.h"
#include "platform/render/gl/Programs.h"

namespace platform::gl {

class MeshProgram {
public:
    bool Build(const char* name, bool skinned, bool shadow, const char* fragment, std::string& error);
    void Release() { program_.Release(); }
    void Use() const { program_.Use(); }
    GLint Uniform(const char* name) const { return program_.Uniform(name); }
    // Draws one model; `joints` is the view's joint palette for a skinned one. Returns the draw calls made.
    int Draw(const MeshDraw& draw, const std::vector<float>& joints) const;

private:
    Program program_;
    bool skinned_ = false;
    GLint model_ = -1, joints_ = -1, tint_ = -1, glow_ = -1;
};

}  // namespace platform::gl
