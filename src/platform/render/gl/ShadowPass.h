// The shadow pass: the sun's orthographic camera over the part of the ground a view shows, and the casters
// (shapes, rigid and skinned models) drawn into the shadow map as depth only.
#pragma once

#include <string>

#include "platform/render/gl/MeshProgram.h"
#include "platform/render/gl/Programs.h"
#include "platform/render/gl/ShapeGeometry.h"
#include "platform/render/gl/Targets.h"
#include "platform/render/gl/View.h"

namespace platform::gl {

class ShadowPass {
public:
    bool Init(std::string& error);
    void Release();

    // The map's size for a view: about as many texels across the shadowed disc as the view has pixels across
    // it where the camera looks, in powers of two from 256 to 1024 (beyond, the cost outgrows what it shows).
    static int SizeFor(const View& view, int viewportHeight, float radius, float focusDistance);

    // Fits the sun's camera to a disc of `radius` metres around `centre` in the map of view slot `slot` (each
    // view keeps its own map, so a frame of two views reallocates nothing), `size` texels square, snapped to
    // whole texels so that the shadows do not crawl as the centre moves; sets the view's light fields.
    bool Fit(View& view, int slot, Vector3 centre, float radius, int size);
    // Draws the casters into the slot's map, with the view's uniform block bound; returns the draw calls made.
    int Draw(int slot, const ViewItems& view, ShapeGeometry& shapes);
    const ShadowMap& map(int slot) const { return maps_[slot]; }
    static constexpr int kSlots = 2;  // the main view and the inset

private:
    Program shapeProgram_;
    MeshProgram rigidProgram_, skinnedProgram_;
    ShadowMap maps_[kSlots];
};

}  // namespace platform::gl
