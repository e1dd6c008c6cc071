// Particle effects: play and stop with child effects, particles outliving Stop, the duration of a non-looping
// effect, the fixed pool, world-space particles and the authored fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/content/Fields.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleSystem.h"

namespace {

using platform::ParticleSystem;
using platform::Vector3;
using platform::World;

// Sets only these four fields and leaves the others at their defaults, playOnAwake among them, so
// an effect stays idle until Play. Tests that need a burst, a pool size or another lifetime set it
// on the returned reference before they call Play.
ParticleSystem& AddEffect(platform::GameObject& object, float rate, bool looping) {
    auto& effect = object.AddComponent<ParticleSystem>();
    effect.emissionRate = rate;
    effect.looping = looping;
    effect.lifetime = 0.5f;
    effect.duration = 1;
    return effect;
}

struct ParticleSystemTest : ::testing::Test {
    World world;
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
};

// Each effect sits on its own object, three levels deep, so a Play or Stop that reached only
// direct children would leave low unchanged and fail here.
TEST_F(ParticleSystemTest, PlayAndStopReachChildEffectsAndLiveParticlesFinishAfterStop) {
    auto& root = world.CreateObject("DeathFX");
    auto& child = world.CreateObject("Sparks", &root.transform());
    auto& grandchild = world.CreateObject("Smoke", &child.transform());
    auto& top = AddEffect(root, 60, true);
    auto& mid = AddEffect(child, 60, true);
    auto& low = AddEffect(grandchild, 60, true);

    // Passing false keeps the call to this one effect; the call without an argument goes down the
    // hierarchy.
    top.Play(false);
    EXPECT_TRUE(top.isPlaying());
    EXPECT_FALSE(mid.isPlaying());

    top.Play();
    for (ParticleSystem* e : {&top, &mid, &low}) EXPECT_TRUE(e->isEmitting());
    Steps(20);
    const int live = low.particleCount();
    // 60 a second over 20 steps of 1/60 s is 20 particles, all younger than the 0.5 s lifetime.
    // One less is allowed for rounding in the emission.
    EXPECT_GE(live, 19);

    top.Stop();
    Steps(1);
    for (ParticleSystem* e : {&top, &mid, &low}) {
        EXPECT_FALSE(e->isEmitting());
        // An explicit Stop ends isPlaying at once, even with particles left. An effect that runs
        // out its duration instead stays playing until its last particle dies.
        EXPECT_FALSE(e->isPlaying());
        EXPECT_GT(e->particleCount(), 0);  // already emitted: they live on
    }
    // Nothing new is emitted, and the last ones die once their half second is up.
    int previous = low.particleCount();
    for (int i = 0; i < 29; ++i) {
        Steps(1);
        EXPECT_LE(low.particleCount(), previous);
        previous = low.particleCount();
    }
    // With the step after Stop and the 29 in the loop this makes 32 steps, about 0.53 s, so even a
    // particle emitted just before Stop is past its 0.5 s.
    Steps(2);
    for (ParticleSystem* e : {&top, &mid, &low}) EXPECT_EQ(e->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ANonLoopingEffectStopsEmittingAfterItsDurationAndEndsWithItsLastParticle) {
    auto& effect = AddEffect(world.CreateObject("Upgrade"), 60, false);
    effect.duration = 0.5f;
    effect.burstCount = 5;
    effect.Play();
    EXPECT_EQ(effect.particleCount(), 5);  // the burst comes with Play
    // 29 steps are 0.483 s, just short of the 0.5 s duration; the next step reaches it and ends
    // the emission.
    Steps(29);
    EXPECT_TRUE(effect.isEmitting());
    Steps(1);
    EXPECT_FALSE(effect.isEmitting());
    EXPECT_TRUE(effect.isPlaying());
    EXPECT_TRUE(effect.IsAlive());
    // A particle emitted at the very end, around step 30, lives 30 steps more; the 31st leaves a
    // step to spare.
    Steps(31);
    EXPECT_FALSE(effect.isPlaying());
    EXPECT_FALSE(effect.IsAlive());
}

TEST_F(ParticleSystemTest, ThePoolNeverGrowsAndParticlesStayInWorldSpace) {
    // A rate of 0 leaves the burst as the only source, and a lifetime of 2 s outlasts the 30
    // steps, so the count can change only through the pool limit: 20 asked for, 8 kept.
    auto& object = world.CreateObject("HitFX");
    auto& effect = AddEffect(object, 0, true);
    effect.maxParticles = 8;
    effect.burstCount = 20;
    effect.spreadAngle = 0;
    effect.startSpeed = 6;
    effect.lifetime = 2;
    object.transform().SetPosition({1, 2, 3});
    object.transform().LookAt({1, 2, 10});  // forward is world +z
    effect.Play();
    EXPECT_EQ(effect.particleCount(), 8);
    // Taken after the burst has filled the pool; the same address after 30 steps shows that the
    // storage was not reallocated while stepping.
    const auto* before = effect.particles().data();

    object.transform().SetPosition({100, 0, 0});  // moving the emitter leaves emitted particles where they are
    Steps(30);
    ASSERT_EQ(effect.particleCount(), 8);
    EXPECT_EQ(effect.particles().data(), before);
    for (const platform::Particle& p : effect.particles()) {
        EXPECT_NEAR(p.position.x, 1, 1e-4f);
        // Without spread each particle flies straight along +z: from 3, at 6 units a second for
        // 0.5 s, to 6.
        EXPECT_NEAR(p.position.z, 3 + 6 * 0.5f, 1e-3f);
        EXPECT_NEAR(p.age, 0.5f, 1e-4f);
        EXPECT_EQ(p.lifetime, 2);
    }
}

TEST_F(ParticleSystemTest, SpeedVariationSpreadsTheSpeedsWithoutDrawingMoreFromTheGenerator) {
    // The same burst with and without variation, from the same seed: the directions and every later draw of
    // the game stay the same; only the speeds spread between (1 - variation) and 1 times the start speed.
    auto burst = [&](float variation, std::vector<platform::Particle>& out) {
        world.random().Seed(42);
        auto& object = world.CreateObject("HitFX");
        auto& effect = AddEffect(object, 0, false);
        effect.burstCount = 40;
        effect.maxParticles = 40;
        effect.startSpeed = 5;
        effect.speedVariation = variation;
        effect.Play();
        out.assign(effect.particles().begin(), effect.particles().end());
        // The next value matches between the two runs only if both bursts drew equally often, so
        // this one number checks the generator's whole position.
        return world.random().NextU64();
    };
    std::vector<platform::Particle> even, varied;
    const uint64_t nextEven = burst(0, even);
    const uint64_t nextVaried = burst(0.6f, varied);
    EXPECT_EQ(nextEven, nextVaried);
    ASSERT_EQ(even.size(), varied.size());
    // Each starts at the opposite end of the possible range, so the first particle replaces it or
    // equals it.
    float slowest = 5, fastest = 0;
    for (size_t i = 0; i < even.size(); ++i) {
        const float speed = varied[i].velocity.Length();
        slowest = std::min(slowest, speed), fastest = std::max(fastest, speed);
        EXPECT_NEAR(even[i].velocity.Length(), 5, 1e-4f);
        // The same direction, slower.
        EXPECT_NEAR(Vector3::Dot(even[i].velocity * (1 / 5.0f), varied[i].velocity * (1 / speed)), 1, 1e-4f);
    }
    // The lower bound is 5 * (1 - 0.6) = 2.
    EXPECT_GE(slowest, 2 - 1e-4f);
    EXPECT_LE(fastest, 5 + 1e-4f);
    EXPECT_LT(slowest, 3);  // spread over the range, not bunched at the top
    EXPECT_GT(fastest, 4);
}

TEST_F(ParticleSystemTest, PlayOnAwakeReplaysOnActivationAndDeactivationClears) {
    auto& object = world.CreateObject("UnlockFX");
    // Inactive before the component is added, so that playOnAwake is already set when the
    // activation below starts the effect.
    object.SetActive(false);
    auto& effect = AddEffect(object, 30, true);
    effect.playOnAwake = true;
    EXPECT_FALSE(effect.isPlaying());
    object.SetActive(true);
    EXPECT_TRUE(effect.isPlaying());
    Steps(10);
    EXPECT_GT(effect.particleCount(), 0);
    object.SetActive(false);
    EXPECT_FALSE(effect.isPlaying());
    // No step runs in between: deactivation drops the particles immediately, where Stop lets them
    // finish.
    EXPECT_EQ(effect.particleCount(), 0);
    effect.Play();  // an inactive effect does not play
    EXPECT_FALSE(effect.isPlaying());
}

TEST_F(ParticleSystemTest, AuthoredFieldsLoadFromContent) {
    // Registration has to come before the lookup, which finds the type by its content name.
    platform::RegisterFxTypes();
    const platform::TypeInfo* type = platform::TypeRegistry::Get().Find("ParticleSystem");
    ASSERT_NE(type, nullptr);
    auto& effect = world.CreateObject("FX").AddComponent<ParticleSystem>();
    platform::ReadContext ctx("scenes/Match.json", nullptr);
    const auto fields = nlohmann::ordered_json::parse(R"({"emissionRate": 40, "burstCount": 12, "lifetime": 0.8,
        "startSpeed": 3, "startSize": 0.1, "color": "#FF8000", "duration": 2, "looping": true, "playOnAwake": true})");
    platform::ReadFields(*type, &effect, fields, ctx);
    EXPECT_EQ(effect.emissionRate, 40);
    EXPECT_EQ(effect.burstCount, 12);
    EXPECT_FLOAT_EQ(effect.lifetime, 0.8f);
    // The green byte 80 is hexadecimal, 128 of 255 or about 0.502; the tolerance is finer than one
    // colour level, about 0.004.
    EXPECT_NEAR(effect.color.g, 128 / 255.0f, 1e-3f);
    EXPECT_TRUE(effect.looping);
    EXPECT_TRUE(effect.playOnAwake);
    EXPECT_FALSE(ParticleSystem().playOnAwake);  // off unless authored

    // A negative count is refused with a ContentError while reading, so it does not pass silently
    // into an effect.
    const auto bad = nlohmann::ordered_json::parse(R"({"burstCount": -1})");
    EXPECT_THROW(platform::ReadFields(*type, &effect, bad, ctx), platform::ContentError);
}

}  // namespace
