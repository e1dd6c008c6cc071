// Physics and ragdoll components authored in a scene file: registration, fields, references and the build order
// in which the puppet wakes before its parts' colliders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/Fields.h"
#include "platform/content/Template.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"
#include "platform/ragdoll/RagdollTypes.h"

namespace {

namespace fs = std::filesystem;

// Writes a small scene to a temporary directory, loads it through the asset database and checks
// that the physics and ragdoll components arrive as authored. The type registrations come first
// because the scene names its components by type. The first half reads fields and membership of
// the physics world straight after loading; the second kills the puppet and steps the world to see
// the parts fall onto the floor.
TEST(PhysicsContentTest, ASceneAuthorsCollidersRigidbodiesAndAPuppet) {
    platform::RegisterPhysicsTypes();
    platform::RegisterRagdollTypes();
    // The process id keeps test processes running side by side out of each other's directory, and
    // removing it first clears what an earlier run may have left.
    const fs::path dir = fs::temp_directory_path() / ("torvane-physics-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the database opens it.
    std::ofstream(dir / "scenes/S.json") << R"({"name": "S", "objects": [
        {"name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
        {"name": "Model", "components": [{"type": "Puppet", "fields": {
            "mode": "Disabled", "bodyParts": ["Model/Hips", "Model/Hips/Spine"], "totalMass": 50}}],
         "children": [{"name": "Hips", "position": [0, 1, 0], "components": [{"type": "CapsuleCollider",
            "fields": {"radius": 0.12, "height": 0.45, "direction": 0}}],
            "children": [{"name": "Spine", "position": [0, 0.1, 0], "components": [{"type": "CapsuleCollider",
                "fields": {"radius": 0.1, "height": 0.5, "center": [0, 0.25, 0]}}]}]}]},
        {"name": "Blade", "position": [3, 1, 0], "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": true, "mass": 2}},
            {"type": "CapsuleCollider", "enabled": false, "fields": {"radius": 0.05, "height": 0.8, "direction": 2}}]}]})";
    platform::AssetDatabase db(dir);
    platform::RegisterCoreAssetLoaders(db);
    platform::World world;
    // The scene builder holds the database by reference, so the database is declared before the
    // world and outlives it.
    world.RegisterScene("S", [&db](platform::World& w) { platform::BuildScene(w, db, "scenes/S.json"); });
    world.LoadSceneNow("S");
    // The scene is built by now, so the checks below no longer need its files.
    fs::remove_all(dir);

    auto* blade = world.Find("Blade")->GetComponent<platform::CapsuleCollider>();
    EXPECT_EQ(blade->direction, 2);
    EXPECT_FLOAT_EQ(blade->radius, 0.05f);
    // The collider was authored with "enabled" false, so it must not have entered the physics
    // world during loading.
    EXPECT_FALSE(blade->inPhysicsWorld());
    EXPECT_TRUE(world.Find("Blade")->GetComponent<platform::Rigidbody>()->isKinematic());
    EXPECT_FLOAT_EQ(world.Find("Blade")->GetComponent<platform::Rigidbody>()->mass(), 2.0f);

    auto* puppet = world.Find("Model")->GetComponent<platform::Puppet>();
    ASSERT_EQ(puppet->partCount(), 2);
    EXPECT_EQ(puppet->mode(), platform::Puppet::Mode::Disabled);
    // The part's own collider is authored enabled; it is the puppet's Disabled mode that keeps it
    // out.
    EXPECT_FALSE(puppet->part(0)->inPhysicsWorld());
    // The scene has four colliders: the blade's is disabled and the puppet holds back those of the
    // hips and the spine, which leaves one.
    EXPECT_EQ(world.GetSystem<platform::PhysicsSystem>().BodyCount(), 1);  // the floor alone

    puppet->Kill();
    platform::Transform& hips = world.Find("Model/Hips")->transform();
    // Sixty steps are one second, and a free fall from a height of 1 at earth gravity takes about
    // 0.45 s, so the hips have time to land.
    for (int i = 0; i < 60; ++i) world.Step();
    // The floor is 1 thick and centred at -0.5, so its top is at 0. The hips started at 1: below
    // 0.5 they have collapsed, and above 0 they have not gone through.
    EXPECT_LT(hips.position().y, 0.5f);
    EXPECT_GT(hips.position().y, 0.0f);
}

}  // namespace
