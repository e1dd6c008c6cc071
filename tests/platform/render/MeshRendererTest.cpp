// A mesh renderer's hit flash: full at once, fading over its seconds of scaled game time, replaced by a new one.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

namespace {

TEST(MeshRenderer, AFlashFadesOverItsSecondsOfGameTimeAndANewOneReplacesIt) {
    platform::World world;
    auto& mesh = world.CreateObject("Body").AddComponent<platform::MeshRenderer>();
    EXPECT_EQ(mesh.FlashAt(world.clock().time()).a, 0.0f);

    world.Step();
    const double start = world.clock().time();
    mesh.Flash({1.0f, 0.5f, 0.0f, 0.8f}, 0.2f);
    const platform::Color now = mesh.FlashAt(start);
    EXPECT_FLOAT_EQ(now.a, 0.8f);
    EXPECT_FLOAT_EQ(now.r, 0.8f);  // the colour times the strength
    EXPECT_FLOAT_EQ(now.g, 0.4f);
    const float half = mesh.FlashAt(start + 0.1).a;
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 0.4f);  // quicker than a straight fade
    EXPECT_NEAR(mesh.FlashAt(start + 0.2).a, 0.0f, 1e-6f);
    EXPECT_EQ(mesh.FlashAt(start + 0.25).a, 0.0f);

    // Slow motion: the game clock runs slower, so the flash lasts longer in real time.
    world.clock().SetTimeScale(0.25f);
    for (int i = 0; i < 12; ++i) world.Step();  // 0.2 s of real time, 0.05 s of game time
    EXPECT_GT(mesh.FlashAt(world.clock().time()).a, 0.3f);

    mesh.Flash({0, 0, 1, 1}, 0.1f);
    EXPECT_FLOAT_EQ(mesh.FlashAt(world.clock().time()).b, 1.0f);
}

}  // namespace
