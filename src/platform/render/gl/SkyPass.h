// The sky pass: a gradient sky wherever the world left the far plane, and the sun's glow when in view.
#pragma once

#include <string>

#include "platform/render/gl/Programs.h"
#include "platform/render/gl/View.h"

namespace platform::gl {

class SkyPass {
public:
    bool Init(std::string& error);
    void Release();
    int Draw(const View& view);  // after the world, with its depth; returns the draw calls made

private:
    Program sky_, sun_;
    GLuint vao_ = 0;
    GLint cameraBasis_ = -1, tanHalfFov_ = -1, grid_ = -1, zenith_ = -1, horizon_ = -1, ground_ = -1;
    GLint sunViewProj_ = -1, sunDir_ = -1, sunRight_ = -1, sunUp_ = -1, sunExtent_ = -1;
};

}  // namespace platform::gl
