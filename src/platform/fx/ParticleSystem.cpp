// Particle emission and simulation in a fixed pool, and the system that steps the active effects.
#include "platform/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {
namespace {

// Sums of 1/60 s steps in floats must still land on lifetimes and durations like 0.5 s.
constexpr float kTimeEpsilon = 1e-5f;

}  // namespace

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("emissionRate", &ParticleSystem::emissionRate).Range(0, 10000);
    t.Field("burstCount", &ParticleSystem::burstCount).Range(0, 10000);
    t.Field("lifetime", &ParticleSystem::lifetime).Range(0, 100);
    t.Field("startSpeed", &ParticleSystem::startSpeed).Range(-1000, 1000);
    t.Field("startSize", &ParticleSystem::startSize).Range(0, 1000);
    t.Field("color", &ParticleSystem::color);
    t.Field("duration", &ParticleSystem::duration).Range(0, 1000);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("spreadAngle", &ParticleSystem::spreadAngle).Range(0, 180);
    t.Field("gravity", &ParticleSystem::gravity).Range(-1000, 1000);
    t.Field("maxParticles", &ParticleSystem::maxParticles).Range(1, 100000);
    t.Field("speedVariation", &ParticleSystem::speedVariation).Range(0, 1);
    t.Field("stretch", &ParticleSystem::stretch).Range(0, 10);
}

// Self first, then descendants depth first, as the common engines walk child effects. No allocation.
template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    auto visit = [&](auto& self, GameObject& object) -> void {
        for (const auto& c : object.components())
            if (auto* effect = dynamic_cast<ParticleSystem*>(c.get()); effect && !effect->IsDestroying()) f(*effect);
        for (Transform* child : object.transform().children()) self(self, child->gameObject());
    };
    if (!withChildren) {
        f(*this);
        return;
    }
    visit(visit, gameObject());
}

void ParticleSystem::EnsurePool() {
    const size_t size = static_cast<size_t>(std::max(maxParticles, 1));
    if (pool_.size() == size) return;
    pool_.resize(size);
    count_ = std::min(count_, size);
}

void ParticleSystem::Awake() { EnsurePool(); }

void ParticleSystem::OnEnable() {
    gameObject().world().GetSystem<FxSystem>().Add(*this);
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    if (FxSystem* system = gameObject().world().FindSystem<FxSystem>()) system->Remove(*this);
    playing_ = emitting_ = false;
    count_ = 0;
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& e) {
        if (!e.isActiveAndEnabled() || (e.playing_ && e.emitting_)) return;
        e.EnsurePool();
        e.playing_ = e.emitting_ = true;
        e.time_ = 0;
        e.emitDebt_ = 0;
        e.Emit(e.burstCount);
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& e) { e.playing_ = e.emitting_ = false; });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& e) { e.count_ = 0; });
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    RandomGenerator& random = gameObject().world().random();
    const Vector3 origin = transform().position();
    const Quaternion rotation = transform().rotation();
    const float spread = std::clamp(spreadAngle, 0.0f, 180.0f) * kDeg2Rad;
    for (int i = 0; i < count && count_ < pool_.size(); ++i) {
        // A direction within the cone around the local forward.
        const float theta = random.Range(0.0f, spread);
        const float phi = random.Range(0.0f, 2 * kPi);
        const Vector3 local{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        Particle& p = pool_[count_++];
        p.position = origin;
        // A speed from the direction's angle about the axis, scrambled: spread evenly, no further draw.
        const float scramble = std::fmod(phi * 7.31f, 1.0f);
        p.velocity = (rotation * local) * (startSpeed * (1 - std::clamp(speedVariation, 0.0f, 1.0f) * scramble));
        p.size = startSize;
        p.color = color;
        p.age = 0;
        p.lifetime = lifetime;
    }
}

void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0) return;
    // Age and move; dead particles are replaced by the last live one, so the live ones stay packed.
    const Vector3 pull{0, -gravity * seconds, 0};
    for (size_t i = 0; i < count_;) {
        Particle& p = pool_[i];
        p.age += seconds;
        if (p.age + kTimeEpsilon >= p.lifetime) {
            p = pool_[--count_];
            continue;
        }
        p.velocity += pull;
        p.position += p.velocity * seconds;
        ++i;
    }
    if (!emitting_) {
        // Only a non-looping effect past its duration plays without emitting; it ends with its last particle.
        if (count_ == 0) playing_ = false;
        return;
    }
    // Emission up to the end of the duration, then the effect winds down.
    float emitting = seconds;
    if (!looping && time_ + seconds + kTimeEpsilon >= duration) {
        emitting = std::max(0.0f, duration - time_);
        emitting_ = false;
    }
    time_ += seconds;
    emitDebt_ += emissionRate * emitting;
    const int due = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(due);
    Emit(due);
    if (!emitting_ && count_ == 0) playing_ = false;
}

void FxSystem::Add(ParticleSystem& effect) {
    if (std::find(effects_.begin(), effects_.end(), &effect) == effects_.end()) effects_.push_back(&effect);
}

void FxSystem::Remove(ParticleSystem& effect) { std::erase(effects_, &effect); }

void FxSystem::Step() {
    const float seconds = world_.clock().deltaTime();
    // Effects enable and disable only through hooks, which do not run inside Simulate; iterate by index anyway.
    for (size_t i = 0; i < effects_.size(); ++i) {
        ParticleSystem* effect = effects_[i];
        if (effect->IsAlive() || effect->isPlaying()) effect->Simulate(seconds);
    }
}

void RegisterFxTypes() { RegisterComponent<ParticleSystem>("ParticleSystem"); }

}  // namespace platform
