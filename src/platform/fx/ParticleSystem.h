// Particle effects: a ParticleSystem component emits point particles into a fixed pool, simulated in world
// space by the FxSystem, for a renderer to draw as billboards. Child effects are ParticleSystem components on
// the object's descendants.
#pragma once

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace platform {

template <class T>
class TypeBuilder;

// One live particle. Valid until the next FX step or Clear.
struct Particle {
    Vector3 position;  // world space
    Vector3 velocity;  // world units per second
    float size = 0;    // world units across
    Color color;
    float age = 0;       // seconds lived
    float lifetime = 0;  // seconds it lives in all
};

// Playback follows the common engines: Play starts emitting (and fires the burst at once), Stop stops emitting
// and lets the live particles finish their lifetime, a non-looping effect stops emitting after `duration`.
// isPlaying is true from Play until Stop, or, without looping, until the duration is over and the last particle
// has died. Only active, enabled effects play; deactivating one stops it and clears its particles, and with
// playOnAwake it plays again each time it becomes active. The pool is sized to maxParticles when the component
// wakes (or at the first Play after maxParticles changed) and never grows while playing: emission beyond it is
// dropped. Time is scaled game time; directions and the emission spread draw from the world's generator.
class ParticleSystem : public Component {
public:
    static void Describe(TypeBuilder<ParticleSystem>& t);

    // Authored fields.
    float emissionRate = 10;       // particles per second while emitting
    int burstCount = 0;            // particles emitted at once by Play
    float lifetime = 1;            // seconds each particle lives
    float startSpeed = 2;          // world units per second, along the emission direction
    float startSize = 0.2f;        // world units
    Color color = Color::White();  // of every particle; a renderer may fade it by age / lifetime
    float duration = 1;            // seconds of emission of a non-looping effect
    bool looping = false;          // emit until stopped
    bool playOnAwake = false;      // play whenever the object becomes active
    float spreadAngle = 25;        // degrees: directions fan out this far around the object's forward
    float gravity = 0;             // world units per second squared, pulling along world down
    int maxParticles = 64;         // size of the pool
    // Particles leave at between (1 - speedVariation) and 1 times startSpeed. The speed follows from the
    // direction already drawn for the particle, so variation takes nothing more from the world's generator.
    float speedVariation = 0;
    float stretch = 0;  // seconds of motion a renderer draws each particle's streak along (0: round)

    void Play(bool withChildren = true);   // starts emitting and fires the burst; no effect while emitting
    void Stop(bool withChildren = true);   // stops emitting; live particles finish their lifetime
    void Clear(bool withChildren = true);  // removes the live particles at once; playback state unchanged
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(count_); }
    bool IsAlive() const { return emitting_ || count_ > 0; }                        // emitting or with live particles
    std::span<const Particle> particles() const { return {pool_.data(), count_}; }  // valid until the next step
    float playbackTime() const { return time_; }  // seconds since the last Play, scaled

    // Advances by `seconds` of game time: ages and moves particles, emits. Called by the FxSystem.
    void Simulate(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class F>
    void ForEach(bool withChildren, F&& f);
    void EnsurePool();
    void Emit(int count);

    std::vector<Particle> pool_;  // live particles first, count_ of them
    size_t count_ = 0;
    float time_ = 0;
    float emitDebt_ = 0;  // fractional particles owed by the emission rate
    bool playing_ = false;
    bool emitting_ = false;
};

// Steps every active effect with the scaled frame delta, in the tween phase right after the tweens, so that
// effects emit from where tweens and animation left them this frame.
class FxSystem final : public System {
public:
    explicit FxSystem(World& world) : world_(world) {}
    FramePhase Phase() const override { return FramePhase::Tweens; }
    int Order() const override { return 100; }  // after the TweenSystem (0)
    void Step() override;

    void Add(ParticleSystem& effect);     // from OnEnable
    void Remove(ParticleSystem& effect);  // from OnDisable; order of the others is kept
    int EffectCount() const { return static_cast<int>(effects_.size()); }

private:
    World& world_;
    std::vector<ParticleSystem*> effects_;  // enabled effects in the order they became active
};

void RegisterFxTypes();  // the "ParticleSystem" component; idempotent

}  // namespace platform
