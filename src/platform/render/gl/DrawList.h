// What one frame draws, gathered from the world in one walk before any pass runs: per view the shape instances
// (and, as they come, meshes), the particles of the main view, and the canvas and inset roots.
#pragma once

#include <string>
#include <vector>

#include "platform/render/gl/GlCommon.h"

namespace platform {
class GameObject;
class ParticleSystem;
class Shape;
class World;
}  // namespace platform

namespace platform::gl {

constexpr int kShapeKinds = 4;       // indexed by Shape::Kind
constexpr int kInstanceFloats = 24;  // model matrix, size (xyz, capsule extra length), colour
constexpr int kParticleFloats = 8;   // position, size, colour

// One kind's instances in one view: shadow casters first, so the shadow pass draws a prefix of the buffer.
struct ShapeInstances {
    std::vector<float> casters;
    std::vector<float> others;
    int casterCount() const { return static_cast<int>(casters.size() / kInstanceFloats); }
    int count() const { return static_cast<int>((casters.size() + others.size()) / kInstanceFloats); }
};

// Everything one camera sees.
struct ViewItems {
    ShapeInstances shapes[kShapeKinds];
    void Clear();
    int shapeCount() const;
};

struct FrameItems {
    ViewItems main;
    ViewItems inset;                   // the inset root's objects, seen by the inset's own camera
    std::vector<float> particles;      // the main view's, kParticleFloats each
    const GameObject* canvas = nullptr;     // valid for this frame
    const GameObject* insetRoot = nullptr;  // valid for this frame; null when the inset is hidden
    Mat4 insetWorld;                   // the inset root's placement
};

struct GatherOptions {
    std::string canvasRoot;  // the root drawn by the UI pass
    std::string insetRoot;   // the root drawn in the inset ("" for none)
};

// Fills `out` from the active objects of the world; reuses its storage.
void Gather(World& world, const GatherOptions& options, FrameItems& out);

}  // namespace platform::gl
