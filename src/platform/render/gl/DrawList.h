// What one frame draws, gathered from the world in one walk before any pass runs: per view the shape instances
// and models, the main view's particles, blade trails and glints, and the canvas and inset roots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/fx/BladeTrail.h"
#include "platform/render/SkyLight.h"
#include "platform/render/gl/GlCommon.h"

namespace platform {
class AssetDatabase;
class GameObject;
class LateContent;
class MeshRenderer;
class ParticleSystem;
class Shape;
class World;
}  // namespace platform

namespace platform::gl {

constexpr int kShapeKinds = 4;       // indexed by Shape::Kind
constexpr int kInstanceFloats = 24;  // model matrix, size (xyz, capsule extra length), colour
constexpr int kParticleFloats = 12;  // position, size, colour, streak (the motion drawn behind it), unused
constexpr int kJointFloats = 12;     // a joint's matrix as the three rows of its affine part
constexpr int kTrailFloats = 10;     // a trail vertex: position, premultiplied colour, shape (trail.vert)

struct GpuModel;
class ModelLibrary;

// One kind's instances in one view: shadow casters first, so the shadow pass draws a prefix of the buffer.
struct ShapeInstances {
    std::vector<float> casters;
    std::vector<float> others;
    int casterCount() const { return static_cast<int>(casters.size() / kInstanceFloats); }
    int count() const { return static_cast<int>((casters.size() + others.size()) / kInstanceFloats); }
};

// One model to draw: rigid at its object's matrix, or skinned by its joints' matrices.
struct MeshDraw {
    const GpuModel* model = nullptr;  // valid for the renderer's life
    Mat4 world;                       // a rigid model's placement
    int firstJoint = 0;               // a skinned model's first matrix in ViewItems::joints
    Color tint = Color::White();
    Color glow{0, 0, 0, 0};  // added light (a hit's flash), display colour times strength
    bool castShadow = true;
    bool receiveShadows = true;
};

// Everything one camera sees.
struct ViewItems {
    ShapeInstances shapes[kShapeKinds];
    std::vector<MeshDraw> rigid;
    std::vector<MeshDraw> skinned;
    std::vector<float> joints;  // kJointFloats each: bone world matrix times the joint's inverse bind
    void Clear();
    int shapeCount() const;
    int meshCount() const { return static_cast<int>(rigid.size() + skinned.size()); }
};

// A glint to draw as a star facing the camera.
struct Glint {
    Vector3 position;
    float size = 0;  // metres across
    float turn = 0;  // radians the star is turned about the view axis
    Color color;     // alpha: its strength
};

struct FrameItems {
    ViewItems main;
    ViewItems inset;               // the inset root's objects, seen by the inset's own camera
    std::vector<float> particles;  // the main view's, kParticleFloats each
    std::vector<float> trails;     // the live blades' ribbons as triangles, kTrailFloats a vertex
    std::vector<Glint> glints;
    std::vector<BladeTrail::Sample> samples;  // scratch of the gather, kept for its storage
    const GameObject* canvas = nullptr;       // valid for this frame
    const GameObject* insetRoot = nullptr;    // valid for this frame; null when the inset is hidden
    Mat4 insetWorld;                          // the inset root's placement
    SkyLook sky;                              // the first active SkyLight's, or the defaults
};

// The bones of skinned mesh renderers, found by joint name among the renderer's object's descendants the
// first time it is drawn and kept while they live, so a frame does no name search.
class SkinBindings {
public:
    // The bone of each of the model's joints, nullptr where the object has none (that joint stays at rest, and
    // one log line says so); valid for this frame.
    const std::vector<GameObject*>& Bones(const MeshRenderer& renderer, const GpuModel& model);
    void Sweep();  // forgets renderers that are gone
    int count() const { return static_cast<int>(entries_.size()); }

private:
    struct HandleHash {
        size_t operator()(const ObjectHandle& h) const {
            return (static_cast<size_t>(h.world) * 0x9E3779B1u) ^ (static_cast<size_t>(h.index) << 16) ^ h.generation;
        }
    };
    struct Entry {
        const GpuModel* model = nullptr;
        std::vector<Ref<GameObject>> bones;
        std::vector<bool> missing;  // joints with no bone of their name
    };
    std::unordered_map<ObjectHandle, Entry, HandleHash> entries_;
    std::vector<GameObject*> frameBones_;
};

struct GatherOptions {
    std::string canvasRoot;  // the root drawn by the UI pass
    std::string insetRoot;   // the root drawn in the inset ("" for none)
};

// What a gather resolves meshes with: the content folder, the uploaded models and the bindings of skins.
struct GatherContext {
    const std::filesystem::path* contentDir = nullptr;  // null: meshes are not drawn
    ModelLibrary* models = nullptr;
    SkinBindings* skins = nullptr;
    LateContent* late = nullptr;  // the files still on their way, whose models are not drawn yet
};

// Fills `out` from the active objects of the world; reuses its storage.
void Gather(World& world, const GatherOptions& options, const GatherContext& context, FrameItems& out);

}  // namespace platform::gl
