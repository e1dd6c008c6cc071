// Blade trails: samples only while the blade's collider is live, taken where the blade is after the frame's
// animation, fading out after the lifetime; the glint only on turning live.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/fx/BladeTrail.h"
#include "platform/physics/Collider.h"

namespace {

using platform::BladeTrail;
using platform::Vector3;

struct BladeTrailTest : ::testing::Test {
    platform::World world;
    platform::GameObject& blade = world.CreateObject("Blade");
    platform::CapsuleCollider& collider = blade.AddComponent<platform::CapsuleCollider>();
    BladeTrail& trail = blade.AddComponent<BladeTrail>();
    std::vector<BladeTrail::Sample> samples;

    BladeTrailTest() {
        collider.center = {0, 0.6f, 0};  // a metre of blade from 0.1 to 1.1 between its caps' centres
        collider.radius = 0.03f;
        collider.height = 1.06f;
        collider.SetEnabled(false);
        trail.from = 0.5f;
        trail.lifetime = 0.07f;  // a little over four frames
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
    size_t SampleCount() {
        trail.Samples(samples);
        return samples.size();
    }
};

TEST_F(BladeTrailTest, SamplesTheBladeOnlyWhileItsColliderIsLiveAndForgetsThemAfterTheLifetime) {
    Steps(3);
    EXPECT_EQ(SampleCount(), 0u);

    collider.SetEnabled(true);
    blade.transform().SetLocalPosition({2, 0, 0});
    Steps(1);
    ASSERT_EQ(SampleCount(), 1u);
    EXPECT_NEAR(samples[0].base.x, 2.0f, 1e-5f);
    EXPECT_NEAR(samples[0].base.y, 0.6f, 1e-5f);  // half way along the blade
    EXPECT_NEAR(samples[0].tip.y, 1.1f, 1e-5f);

    // Turned a quarter about Z: the blade now points along -X from where the object stands.
    blade.transform().SetLocalRotation(platform::Quaternion::Euler(0, 0, 90));
    Steps(1);
    ASSERT_EQ(SampleCount(), 2u);
    EXPECT_NEAR(samples[1].tip.x, 2.0f - 1.1f, 1e-4f);
    EXPECT_GT(samples[1].time, samples[0].time);

    Steps(3);  // 5 frames live: the first four frames ago, within the lifetime
    EXPECT_EQ(SampleCount(), 5u);
    collider.SetEnabled(false);
    Steps(1);
    EXPECT_EQ(SampleCount(), 4u);  // no new sample; the oldest went past the lifetime
    EXPECT_FALSE(trail.live());
    Steps(6);
    EXPECT_EQ(SampleCount(), 0u);
}

TEST_F(BladeTrailTest, TheGlintRunsOnceEachTimeTheBladeTurnsLiveAndOnlyWhenAsked) {
    collider.SetEnabled(true);
    Steps(1);
    EXPECT_LT(trail.GlintAt(world.clock().time()), 0.0f);  // not asked for

    collider.SetEnabled(false);
    Steps(1);
    trail.glint = true;
    trail.glintSeconds = 0.1f;
    collider.SetEnabled(true);
    Steps(1);
    const double start = world.clock().time();
    EXPECT_FLOAT_EQ(trail.GlintAt(start), 0.0f);
    EXPECT_NEAR(trail.GlintAt(start + 0.05), 0.5f, 1e-4f);
    Steps(12);  // 0.2 s, still live: no new glint
    EXPECT_LT(trail.GlintAt(world.clock().time()), 0.0f);
}

TEST_F(BladeTrailTest, SlowMotionDrawsTheTrailOutInGameTime) {
    trail.lifetime = 0.1f;
    world.clock().SetTimeScale(0.25f);
    collider.SetEnabled(true);
    Steps(20);  // a third of a second of real time, 0.08 s of game time: every sample still lives
    EXPECT_EQ(SampleCount(), 20u);
}

}  // namespace
