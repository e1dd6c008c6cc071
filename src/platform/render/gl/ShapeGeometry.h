// The shapes' unit meshes with one instance buffer each, filled once per view: the shadow pass and the world
// pass both draw from them.
#pragma once

#include "platform/render/gl/Buffers.h"
#include "platform/render/gl/DrawList.h"

namespace platform::gl {

class ShapeGeometry {
public:
    void Init();
    void Release();
    void Upload(const ViewItems& view);  // this view's instances, casters first in each kind
    int DrawCasters();                   // the casters of every kind; returns the draw calls made
    int DrawAll();                       // every instance; returns the draw calls made

private:
    GpuMesh meshes_[kShapeKinds];
    StreamBuffer instances_[kShapeKinds];
    int casters_[kShapeKinds] = {};
    int counts_[kShapeKinds] = {};
    std::vector<float> upload_;
};

}  // namespace platform::gl
