// A live blade's trail: while the capsule collider on its object is enabled (the blade is live), its blade is
// sampled every frame step and a renderer draws the ribbon it sweeps, fading with age; the step it turns
// live, a brief glint runs along it when `glint` is set (the opponent's blade, so its attack reads). Samples
// are taken after animation and physics, in scaled game time: slow motion draws the trail out.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace platform {

template <class T>
class TypeBuilder;
class CapsuleCollider;

class BladeTrail : public Component {
public:
    static void Describe(TypeBuilder<BladeTrail>& t);

    // Authored fields.
    Color color = {1.0f, 0.93f, 0.75f, 0.55f};  // of the ribbon at its newest; alpha its strength
    float lifetime = 0.16f;                     // seconds of game time a sample lasts
    float from = 0.3f;                          // where the ribbon starts, as a share of the blade from its base
    bool glint = false;                         // a glint along the blade each time it turns live
    float glintSeconds = 0.28f;
    Color glintColor = {1.0f, 0.97f, 0.85f, 1.0f};

    struct Sample {
        Vector3 base;  // world position where the ribbon starts on the blade
        Vector3 tip;   // world position of the blade's tip
        double time;   // scaled game time it was taken
    };
    static constexpr size_t kCapacity = 48;  // enough for the lifetime at a quarter of normal speed

    // The live samples, oldest first, into `out` (cleared first; keep it to reuse its storage).
    void Samples(std::vector<Sample>& out) const;
    bool live() const { return live_; }
    // How far the glint has run at scaled time `now`, 0 to 1; negative when none is running.
    float GlintAt(double now) const;

    // One frame step at scaled game time `now`: samples the blade while it is live, drops old samples.
    void Step(double now);

    void OnEnable() override;
    void OnDisable() override;

private:
    const CapsuleCollider* Blade();
    ComponentCache<const CapsuleCollider> blade_;  // asked every frame step
    std::array<Sample, kCapacity> ring_{};
    size_t first_ = 0, count_ = 0;
    bool live_ = false;
    double glintStart_ = -1;
};

// Steps every enabled trail in the tween phase, after the animators and physics have placed the blades.
class TrailSystem final : public System {
public:
    explicit TrailSystem(World& world) : world_(world) {}
    FramePhase Phase() const override { return FramePhase::Tweens; }
    int Order() const override { return 110; }  // after the tweens (0) and the effects (100)
    void Step() override;

    void Add(BladeTrail& trail);
    void Remove(BladeTrail& trail);
    const std::vector<BladeTrail*>& trails() const { return trails_; }  // valid until a trail is enabled or disabled

private:
    World& world_;
    std::vector<BladeTrail*> trails_;
};

void RegisterTrailTypes();  // the "BladeTrail" component

}  // namespace platform
