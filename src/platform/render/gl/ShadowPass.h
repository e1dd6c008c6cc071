// The shadow pass: the sun's orthographic camera over the part of the ground a view shows, and the casters
// drawn into the shadow map as depth only.
#pragma once

#include <string>

#include "platform/render/gl/Programs.h"
#include "platform/render/gl/ShapeGeometry.h"
#include "platform/render/gl/Targets.h"
#include "platform/render/gl/View.h"

namespace platform::gl {

class ShadowPass {
public:
    bool Init(std::string& error);
    void Release();

    // Fits the sun's camera to a disc of `radius` metres around `centre` in a map of `size` texels, snapped
    // to whole texels so that the shadows do not crawl as the centre moves; sets the view's light fields.
    bool Fit(View& view, Vector3 centre, float radius, int size);
    // Draws the casters with the view's uniform block bound; returns the draw calls made.
    int Draw(ShapeGeometry& shapes);
    const ShadowMap& map() const { return map_; }

private:
    Program shapeProgram_;
    ShadowMap map_;
};

}  // namespace platform::gl
