// Collider geometry and the posing stage behind torvane-pose and the animation content tests.
#include "PoseGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "game/GameTypes.h"
#include "game/combat/Agent.h"
#include "game/combat/Bones.h"
#include "game/combat/Character.h"
#include "game/combat/Player.h"
#include "game/combat/Weapon.h"
#include "game/match/GameManager.h"
#include "game/progression/ResourcesManager.h"
#include "platform/animation/Animator.h"
#include "platform/app/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace pose {

using platform::Quaternion;
using platform::Vector3;
using Kind = platform::ColliderShape::Kind;

// Returns a copy of the moment: once the collider moves, the shape must be computed again.
WorldShape WorldShapeOf(const platform::Collider& collider) {
    const platform::ColliderShape s = collider.shape();
    const platform::Transform& t = collider.transform();
    const Vector3 scale = t.lossyScale();
    // Absolute values keep sizes positive under a mirrored scale. A sphere grows with the largest
    // axis: radius 0.5 under scale (1, 2, -3) becomes 1.5.
    const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    WorldShape w;
    w.kind = s.kind;
    w.center = t.TransformPoint(s.center);
    w.rotation = t.rotation();
    switch (s.kind) {
        case Kind::Sphere:
            w.radius = s.radius * largest;
            break;
        case Kind::Box:
            // The size holds full edge lengths, hence the half: size (2, 1, 1) under scale (1, 2,
            // 1) gives half extents (1, 1, 0.5).
            w.halfExtents = Vector3::Scale(s.size, {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}) * 0.5f;
            break;
        case Kind::Capsule: {
            Vector3 axis{};
            (s.direction == 0 ? axis.x : s.direction == 2 ? axis.z : axis.y) = 1;
            const float axisScale = std::fabs(s.direction == 0 ? scale.x : s.direction == 2 ? scale.z : scale.y);
            const float otherScale = s.direction == 0   ? std::max(std::fabs(scale.y), std::fabs(scale.z))
                                     : s.direction == 2 ? std::max(std::fabs(scale.x), std::fabs(scale.y))
                                                        : std::max(std::fabs(scale.x), std::fabs(scale.z));
            w.radius = s.radius * otherScale;
            // The height includes both caps, so the radius comes off each end: height 2 and radius
            // 0.5 leave the segment ends 0.5 from the centre. When the caps take up the whole
            // height the clamp gives 0, a equals b, and the capsule acts as a sphere.
            const float half = std::max(0.0f, s.height * axisScale * 0.5f - w.radius);
            const Vector3 dir = w.rotation * axis;
            w.a = w.center - dir * half;
            w.b = w.center + dir * half;
            break;
        }
    }
    return w;
}

namespace {

Vector3 NearestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
    const Vector3 ab = b - a;
    const float len2 = Vector3::Dot(ab, ab);
    // Compares a squared length, so segments shorter than about a millionth of a metre count as a
    // point. This avoids dividing by nearly zero.
    if (len2 < 1e-12f) return a;
    const float s = std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * s;
}

// Closest points of two segments (the usual clamped solution).
float SegmentSegmentDistance(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
    // s and t run from 0 to 1 along the first and second segment. The branches below first sort
    // out segments that have shrunk to a point, since a and e are used as divisors.
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) return (p1 - p2).Length();
    if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Vector3::Dot(d1, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Vector3::Dot(d1, d2);
            const float denom = a * e - b * b;
            // For parallel segments denom is about 0 and many pairs are equally near, so s starts
            // at 0 and the steps below correct it. Example: (0,0,0)-(2,0,0) against
            // (3,1,0)-(5,1,0) gives t = -1.5, which is clamped to 0, then s = 1 and a distance of
            // about 1.41.
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves the segment it is pinned to that end, and s is solved again for the
            // pinned point; keeping the old s could give too large a distance.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).Length();
}

// Takes the point in the box's own axes with the box centred on the origin. Only the overhang on
// each axis counts: (3, 0, 0) against half extents of 1 gives 2, and a point inside gives 0, not a
// depth.
float PointBoxDistance(Vector3 local, Vector3 half) {
    const Vector3 d{std::max(std::fabs(local.x) - half.x, 0.0f), std::max(std::fabs(local.y) - half.y, 0.0f),
                    std::max(std::fabs(local.z) - half.z, 0.0f)};
    return d.Length();
}

// The distance from a point to a box is convex along a line, so a golden-section search over the segment
// finds its minimum; 0 when the segment enters the box.
float SegmentBoxDistance(Vector3 a, Vector3 b, const WorldShape& box) {
    // Moves both ends into the box's axes. Only rotation and offset are undone, since the half
    // extents already carry the world scale.
    const Quaternion inv = box.rotation.Inverse();
    const Vector3 la = inv * (a - box.center), lb = inv * (b - box.center);
    auto at = [&](float s) { return PointBoxDistance(Vector3::Lerp(la, lb, s), box.halfExtents); };
    constexpr float kGolden = 0.6180339887f;
    float lo = 0, hi = 1;
    // Two probes split the range by the golden ratio, so after each cut one of them falls where
    // the next round needs it and only one new distance is computed. 48 rounds shrink the range by
    // a factor of about ten billion.
    float m1 = hi - (hi - lo) * kGolden, m2 = lo + (hi - lo) * kGolden;
    float f1 = at(m1), f2 = at(m2);
    for (int i = 0; i < 48; ++i) {
        if (f1 <= f2) {
            hi = m2;
            m2 = m1;
            f2 = f1;
            m1 = hi - (hi - lo) * kGolden;
            f1 = at(m1);
        } else {
            lo = m1;
            m1 = m2;
            f1 = f2;
            m2 = lo + (hi - lo) * kGolden;
            f2 = at(m2);
        }
    }
    // The probes approach the ends of the segment but do not land on them, so both ends are
    // measured as well.
    return std::min({f1, f2, at(0), at(1)});
}

}  // namespace

Vector3 NearestOnSegment(const WorldShape& capsule, Vector3 point) {
    return NearestOnSegment(capsule.a, capsule.b, point);
}

float Separation(const WorldShape& capsule, const WorldShape& other) {
    switch (other.kind) {
        case Kind::Sphere:
            return (NearestOnSegment(capsule.a, capsule.b, other.center) - other.center).Length() - capsule.radius -
                   other.radius;
        case Kind::Capsule:
            return SegmentSegmentDistance(capsule.a, capsule.b, other.a, other.b) - capsule.radius - other.radius;
        case Kind::Box:
            return SegmentBoxDistance(capsule.a, capsule.b, other) - capsule.radius;
    }
    return 0;
}

std::vector<BodyPart> BodyPartsOf(const Torvane::Character& fighter) {
    std::vector<BodyPart> out;
    const platform::GameObject* model = fighter.Model();
    if (!model) return out;
    // The tag keeps other colliders under the model out of the list. A fighter without a model
    // gives an empty list.
    for (const platform::Collider* c : model->GetComponentsInChildren<platform::Collider>(true))
        if (c->gameObject().CompareTag("Ragdoll")) out.push_back({c->gameObject().name(), c});
    return out;
}

std::vector<std::string> PartsTouched(const WorldShape& blade, const std::vector<BodyPart>& parts) {
    std::vector<std::string> out;
    for (const BodyPart& p : parts)
        if (Separation(blade, WorldShapeOf(*p.collider)) <= 0) out.push_back(p.name);
    return out;
}

const char* SideName(Side side) { return side == Side::Player ? "player" : "agent"; }
Side OtherSide(Side side) { return side == Side::Player ? Side::Agent : Side::Player; }

LiveWindow LiveWindowOf(const platform::AnimatorState& state) {
    LiveWindow w;
    // Covers a state without a clip and keeps the divisions below from a length of 0; the window
    // then stays at -1 on both ends.
    if (!state.clip || state.clip->length <= 0) return w;
    for (const platform::AnimationEvent& e : state.clip->events) {
        // The first event of each name wins, as later ones find the value already set. An event at
        // 0.3 s in a clip of 1.2 s gives 0.25.
        if (e.function == "IOnActivateWeapon" && w.on < 0) w.on = e.time / state.clip->length;
        if (e.function == "IOnDeactivateWeapon" && w.off < 0) w.off = e.time / state.clip->length;
    }
    return w;
}

namespace {

platform::CapsuleCollider& CapsuleOf(const platform::GameObject& weaponObject) {
    auto* c = weaponObject.GetComponent<platform::CapsuleCollider>();
    if (!c) throw std::runtime_error("the weapon " + weaponObject.name() + " has no capsule collider");
    return *c;
}

}  // namespace

PoseStage::PoseStage(const std::filesystem::path& contentDir) {
    platform::AppOptions options;
    options.contentDir = contentDir;
    options.registerTypes = Torvane::RegisterGameTypes;
    options.registerAssetLoaders = Torvane::RegisterGameAssetLoaders;
    app_ = std::make_unique<platform::App>(std::move(options));
    // Boot has to come before the lines below, which use the GameManager instance.
    app_->Boot();
    Torvane::GameManager& gm = *Torvane::GameManager::instance;
    gm.StartGame(true);
    // Let "GameStart" carry both fighters into the fighting idle, then close the match so that nothing a posed
    // clip fires (weapon activations, the opponent's attack requests, parries) changes the scene.
    for (int i = 0; i < 30; ++i) app_->Step();
    gm.GameOver(true);
    for (Side side : {Side::Player, Side::Agent}) {
        // With speed 0 a step no longer moves the animation on, so a pose holds until the next
        // Play.
        AnimatorOf(side).speed = 0;
        AnimatorOf(side).Play("Fight Idle", -1, 0);
        blades_[static_cast<int>(side)] = CapsuleOf(Fighter(side).Weapon()->gameObject());
    }
    app_->Step();
}

// Defined here because the header only declares App, and unique_ptr needs the full type to delete
// it.
PoseStage::~PoseStage() = default;

// Goes through the global GameManager instance on each call, not through a fighter kept by the
// stage.
Torvane::Character& PoseStage::Fighter(Side side) const {
    Torvane::GameManager& gm = *Torvane::GameManager::instance;
    if (side == Side::Player) return gm.PlayerFighter();
    return gm.Agent();
}

platform::Animator& PoseStage::AnimatorOf(Side side) const { return *Fighter(side).Anim(); }

const platform::AnimatorController& PoseStage::ControllerOf(Side side) const { return *AnimatorOf(side).controller; }

const platform::AnimatorState* PoseStage::FindState(Side side, const std::string& name) const {
    const platform::AnimatorController& c = ControllerOf(side);
    // Layers are searched in order, so a name used in several of them yields the state of the
    // lowest.
    for (size_t layer = 0; layer < c.layers.size(); ++layer) {
        const int index = c.FindState(static_cast<int>(layer), platform::Animator::StringToHash(name));
        if (index >= 0) return &c.layers[layer].states[static_cast<size_t>(index)];
    }
    return nullptr;
}

void PoseStage::Pose(Side side, const std::string& state, float t) {
    if (!FindState(side, state))
        throw std::invalid_argument(std::string("the ") + SideName(side) + "'s controller has no state \"" + state +
                                    "\"");
    AnimatorOf(side).Play(state, -1, t);
    app_->Step();
}

int PoseStage::WeaponCount() const {
    return static_cast<int>(Torvane::GameManager::instance->ResourcesManager().Weapons().size());
}

void PoseStage::Arm(int index) {
    // Checked before anything changes, so a bad index leaves both fighters with the weapons they
    // hold.
    if (index < 0 || index >= WeaponCount())
        throw std::out_of_range("weapon " + std::to_string(index) + " is outside the " + std::to_string(WeaponCount()) +
                                " weapon records");
    Torvane::GameManager& gm = *Torvane::GameManager::instance;
    for (Side side : {Side::Player, Side::Agent}) {
        // Must come before blades_ is overwritten, since Blade finds the old weapon through it.
        Blade(side).gameObject().SetActive(false);
        platform::GameObject& spawned = gm.GetWeapon(Torvane::RightHandOf(Fighter(side)), index);
        blades_[static_cast<int>(side)] = CapsuleOf(spawned);
    }
    app_->Step();
}

platform::CapsuleCollider& PoseStage::Blade(Side side) const { return *blades_[static_cast<int>(side)]; }

Sweep SweepState(PoseStage& stage, Side side, const std::string& state, float stepSeconds) {
    const platform::AnimatorState* s = stage.FindState(side, state);
    if (!s)
        throw std::invalid_argument(std::string("the ") + SideName(side) + "'s controller has no state \"" + state +
                                    "\"");
    Sweep sweep;
    sweep.state = state;
    sweep.clipSeconds = s->Length();
    sweep.window = LiveWindowOf(*s);
    // The lists are gathered once: posing moves the colliders but leaves them in place in the
    // model. Shapes are read from them again at every sample.
    const std::vector<BodyPart> own = BodyPartsOf(stage.Fighter(side));
    const std::vector<BodyPart> other = BodyPartsOf(stage.Fighter(OtherSide(side)));
    const platform::Transform& frame = stage.Fighter(side).Model()->transform();
    // The small subtraction stops rounding from adding a step: 0.5 s at 1/60 s may divide to
    // slightly over 30 and must still give 30 steps, so 31 samples. At least one step is made,
    // which covers both ends of a short clip.
    const int steps =
        std::max(1, static_cast<int>(std::ceil(sweep.clipSeconds / std::max(stepSeconds, 1e-4f) - 1e-4f)));
    for (int i = 0; i <= steps; ++i) {
        // The last step may pass the end and is cut to 1: a clip of 0.51 s takes 31 steps, and the
        // last would be at about 1.013.
        const float t = std::min(1.0f, static_cast<float>(i) * stepSeconds / sweep.clipSeconds);
        // Must come before the shapes are read, as they follow the current bones and blade.
        stage.Pose(side, state, t);
        const WorldShape blade = stage.BladeShape(side);
        SweepSample sample;
        sample.t = t;
        sample.own = PartsTouched(blade, own);
        // Stands for no distance yet, and remains if the other fighter has no body parts. Overlaps
        // can bring the minimum below 0.
        sample.otherSeparation = 1e9f;
        for (const BodyPart& p : other) {
            const WorldShape part = WorldShapeOf(*p.collider);
            const float gap = Separation(blade, part);
            sample.otherSeparation = std::min(sample.otherSeparation, gap);
            if (gap <= 0)
                sample.other.push_back({p.name, frame.InverseTransformPoint(part.center),
                                        frame.InverseTransformPoint(NearestOnSegment(blade, part.center))});
        }
        sweep.samples.push_back(std::move(sample));
        // Keeps the end from being sampled twice when rounding brings an earlier step to 1.
        if (t >= 1.0f) break;
    }
    return sweep;
}

}  // namespace pose
