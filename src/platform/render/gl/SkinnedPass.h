// The skinned pass: the lit, shadowed models posed by their bones on the GPU (the fighters, alive or fallen).
#pragma once

#include <string>

#include "platform/render/gl/MeshProgram.h"
#include "platform/render/gl/Targets.h"

namespace platform::gl {

class SkinnedPass {
public:
    bool Init(std::string& error);
    void Release();
    // Draws with the view's uniform block bound and its viewport set; returns the draw calls made.
    int Draw(const ViewItems& view, const ShadowMap& shadow);

private:
    MeshProgram program_;
    GLint shadowMap_ = -1;
};

}  // namespace platform::gl
