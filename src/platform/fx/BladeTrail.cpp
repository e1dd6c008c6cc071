/*
 * Keeps a short ring of world-space segments swept by a capsule and times a glint from the moment
 * that capsule turns live. Enabling a trail adds it to the world's TrailSystem, whose step passes
 * the scaled clock time to each trail. A trail first expires old samples, then records a new one
 * if its collider is active. Samples and GlintAt only read that state.
 */
#include "platform/fx/BladeTrail.h"

#include <algorithm>

#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace platform {

void BladeTrail::Describe(TypeBuilder<BladeTrail>& t) {
    t.Field("color", &BladeTrail::color);
    t.Field("lifetime", &BladeTrail::lifetime).Range(0, 2);
    t.Field("from", &BladeTrail::from).Range(0, 1);
    t.Field("glint", &BladeTrail::glint);
    t.Field("glintSeconds", &BladeTrail::glintSeconds).Range(0, 2);
    t.Field("glintColor", &BladeTrail::glintColor);
}

void BladeTrail::OnEnable() { gameObject().world().GetSystem<TrailSystem>().Add(*this); }

void BladeTrail::OnDisable() {
    // FindSystem rather than GetSystem, so that disabling never creates the system.
    if (TrailSystem* system = gameObject().world().FindSystem<TrailSystem>()) system->Remove(*this);
    count_ = 0;
    live_ = false;
    glintStart_ = -1;
}

const CapsuleCollider* BladeTrail::Blade() { return blade_.Get(gameObject()); }

void BladeTrail::Step(double now) {
    // Runs before the live check, so the ribbon keeps shrinking after the blade goes dead.
    while (count_ > 0 && now - ring_[first_].time > lifetime) {
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
    const CapsuleCollider* blade = Blade();
    const bool live = blade && blade->isActiveAndEnabled();
    if (live && !live_ && glint) glintStart_ = now;
    live_ = live;
    if (!live) return;
    // The blade is the capsule's axis between its caps' centres.
    const ColliderShape s = blade->shape();
    // Height 1 and radius 0.1 give 0.4; a capsule no taller than its two caps gives 0, so base and
    // tip coincide.
    const float half = std::max(0.0f, s.height * 0.5f - s.radius);
    Vector3 axis{};
    (s.direction == 0 ? axis.x : s.direction == 2 ? axis.z : axis.y) = 1;
    const Vector3 base = s.center - axis * half, tip = s.center + axis * half;
    const Transform& t = transform();
    const Sample sample{t.TransformPoint(base + (tip - base) * from), t.TransformPoint(tip), now};
    // When full, the oldest sample gives way to the new one.
    if (count_ == kCapacity) {
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
    ring_[(first_ + count_) % kCapacity] = sample;
    ++count_;
}

void BladeTrail::Samples(std::vector<Sample>& out) const {
    out.clear();
    // With first_ 47 and count_ 3 this reads slots 47, 0, 1.
    for (size_t i = 0; i < count_; ++i) out.push_back(ring_[(first_ + i) % kCapacity]);
}

float BladeTrail::GlintAt(double now) const {
    if (glintStart_ < 0 || glintSeconds <= 0) return -1;
    const double t = (now - glintStart_) / glintSeconds;
    return t >= 0 && t < 1 ? static_cast<float>(t) : -1.0f;
}

void TrailSystem::Add(BladeTrail& trail) {
    if (std::find(trails_.begin(), trails_.end(), &trail) == trails_.end()) trails_.push_back(&trail);
}

void TrailSystem::Remove(BladeTrail& trail) { std::erase(trails_, &trail); }

void TrailSystem::Step() {
    const double now = world_.clock().time();
    for (size_t i = 0; i < trails_.size(); ++i) trails_[i]->Step(now);
}

void RegisterTrailTypes() { RegisterComponent<BladeTrail>("BladeTrail"); }

}  // namespace platform
