// Where a blade meets the fighters: world shapes of colliders, capsule overlap tests, and a stage that boots the
// real match, holds both fighters still and poses one of them in any state. Shared by torvane-pose and the tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

namespace platform {
class App;
class Animator;
}  // namespace platform

namespace Torvane {
class Character;
}

namespace pose {

// A collider's shape in world space. Capsules keep the segment between their cap centres.
struct WorldShape {
    platform::ColliderShape::Kind kind = platform::ColliderShape::Kind::Sphere;
    platform::Vector3 center{};       // metres
    platform::Quaternion rotation{};  // the box's axes
    platform::Vector3 halfExtents{};  // box, metres
    float radius = 0;                 // sphere and capsule, metres
    platform::Vector3 a{}, b{};       // capsule segment ends, metres
};

WorldShape WorldShapeOf(const platform::Collider& collider);  // from the collider's current world pose and scale

// Surface-to-surface distance between a capsule and any shape, metres; 0 or less when they overlap.
float Separation(const WorldShape& capsule, const WorldShape& other);

// The point of the capsule's segment nearest to `point`.
platform::Vector3 NearestOnSegment(const WorldShape& capsule, platform::Vector3 point);

// One body part of a fighter: a "Ragdoll"-tagged collider and the bone it sits on.
struct BodyPart {
    std::string name;  // the bone's name ("Head", "LeftUpperLeg")
    const platform::Collider* collider = nullptr;
};
std::vector<BodyPart> BodyPartsOf(const Torvane::Character& fighter);  // valid while the model lives

// Names of the parts of `parts` that the capsule overlaps, in rig order.
std::vector<std::string> PartsTouched(const WorldShape& blade, const std::vector<BodyPart>& parts);

enum class Side { Player, Agent };
const char* SideName(Side side);  // "player", "agent"
Side OtherSide(Side side);

// The activation window of a clip: its IOnActivateWeapon and IOnDeactivateWeapon events, normalized.
struct LiveWindow {
    float on = -1;   // normalized time of IOnActivateWeapon; -1 when the clip has none
    float off = -1;  // normalized time of IOnDeactivateWeapon; -1 when the clip has none
    bool Has() const { return on >= 0; }
    bool Contains(float t) const { return Has() && t >= on && (off < 0 || t < off); }
};
LiveWindow LiveWindowOf(const platform::AnimatorState& state);

// The real game booted headless on a content folder, the match started and then quieted (the match guards
// drop swipes, weapon activations and hits), both animators frozen so that only Pose moves a fighter.
class PoseStage {
public:
    explicit PoseStage(const std::filesystem::path& contentDir);
    ~PoseStage();
    PoseStage(const PoseStage&) = delete;
    PoseStage& operator=(const PoseStage&) = delete;

    Torvane::Character& Fighter(Side side) const;
    platform::Animator& AnimatorOf(Side side) const;
    const platform::AnimatorController& ControllerOf(Side side) const;
    const platform::AnimatorState* FindState(Side side, const std::string& name) const;  // nullptr: no such state

    // Plays `state` on the fighter at normalized time t (through Animator::Play) and steps one frame, so the
    // bones, colliders and blade show that moment. Throws std::invalid_argument for an unknown state.
    void Pose(Side side, const std::string& state, float t);

    // Both fighters hold a new weapon made from the weapon record `index` (the held ones are hidden).
    // Throws std::out_of_range for an index outside the weapon records.
    void Arm(int index);
    int WeaponCount() const;

    platform::CapsuleCollider& Blade(Side side) const;  // the held weapon's capsule; throws when it is gone
    WorldShape BladeShape(Side side) const { return WorldShapeOf(Blade(side)); }

    platform::App& app() { return *app_; }

private:
    std::unique_ptr<platform::App> app_;
    platform::Ref<platform::CapsuleCollider> blades_[2];
};

// A body part of the other fighter that the blade overlaps, placed in the attacker's own axes (+X its right).
struct PartTouch {
    std::string name;
    platform::Vector3 centre{};          // the part's centre
    platform::Vector3 nearestOnBlade{};  // the point of the blade's segment nearest that centre
};

// One sampled moment of a sweep.
struct SweepSample {
    float t = 0;                   // normalized time
    std::vector<PartTouch> other;  // parts of the other fighter the blade overlaps, in rig order
    std::vector<std::string> own;  // parts of the attacker itself the blade overlaps
    float otherSeparation = 0;     // nearest surface distance to the other fighter's body, metres
};

struct Sweep {
    std::string state;
    float clipSeconds = 0;  // one play of the state
    LiveWindow window;
    std::vector<SweepSample> samples;  // ascending t over [0, 1]
};

// Samples the whole state at steps of `stepSeconds` of clip time (default: one frame), posing `side` while the
// other fighter keeps its current pose.
Sweep SweepState(PoseStage& stage, Side side, const std::string& state, float stepSeconds = 1.0f / 60.0f);

}  // namespace pose
