// The effects pass: particles as soft camera-facing discs, the live blades' trails and the glints, blended over
// the lit world without writing depth.
#pragma once

#include <string>
#include <vector>

#include "platform/render/gl/Buffers.h"
#include "platform/render/gl/DrawList.h"
#include "platform/render/gl/Programs.h"
#include "platform/render/gl/View.h"

namespace platform::gl {

class EffectsPass {
public:
    bool Init(std::string& error);
    void Release();
    int Draw(const FrameItems& items, const View& view);  // returns the draw calls made

private:
    Program particleProgram_;
    GLint viewProj_ = -1, right_ = -1, up_ = -1, forward_ = -1;
    GLuint particleVao_ = 0, particleQuad_ = 0;
    StreamBuffer particleInstances_;
    int DrawTrails(const FrameItems& items, const View& view);
    Program trailProgram_;
    GLint trailViewProj_ = -1;
    GLuint trailVao_ = 0;
    StreamBuffer trailVertices_;
    std::vector<float> vertices_;  // the trails and the glints' quads, reused
};

}  // namespace platform::gl
