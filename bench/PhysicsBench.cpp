// Cost of one frame of physics in a fight: two living puppets of 11 kinematic parts each, a kinematic blade in
// each right hand, a floor, the arms swinging so blades go in and out of the other fighter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"

namespace {

using platform::CapsuleCollider;
using platform::GameObject;
using platform::Quaternion;
using platform::Transform;
using platform::Vector3;
using platform::World;

Transform& Bone(World& world, const char* name, Transform& parent, Vector3 local) {
    GameObject& go = world.CreateObject(name, &parent);
    go.transform().SetLocalPosition(local);
    return go.transform();
}

// A capsule body part along one axis, its far end `length` metres from the bone origin in the given sense.
Transform& Part(World& world, const char* name, Transform& parent, Vector3 local, int axis, float length, float radius,
                float sense = 1) {
    Transform& bone = Bone(world, name, parent, local);
    bone.gameObject().SetTag("Ragdoll");
    auto& c = bone.gameObject().AddComponent<CapsuleCollider>();
    c.direction = axis;
    c.radius = radius;
    c.height = length;
    Vector3 centre{};
    (axis == 0 ? centre.x : axis == 1 ? centre.y : centre.z) = sense * length * 0.5f;
    c.center = centre;
    return bone;
}

// Counts the contact begins a blade hears of, to show the blades really meet the other fighter.
class BeginCounter : public platform::Component {
public:
    void OnCollisionEnter(const platform::Collision&) override { ++begins; }
    int64_t begins = 0;
};

struct Fighter {
    Transform* upperArmL;
    Transform* upperArmR;
    BeginCounter* blade;
};

Fighter MakeFighter(World& world, Vector3 at, float yaw) {
    GameObject& model = world.CreateObject("Model");
    model.transform().SetPosition(at);
    model.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
    Transform& hips = Part(world, "Hips", model.transform(), {0, 1, 0}, 0, 0.35f, 0.12f);
    hips.gameObject().GetComponent<CapsuleCollider>()->center = {};
    Transform& spine = Part(world, "Spine", hips, {0, 0.1f, 0}, 1, 0.45f, 0.12f);
    Part(world, "Head", spine, {0, 0.55f, 0}, 1, 0.24f, 0.11f);
    Transform& upperL = Part(world, "UpperArmL", spine, {-0.2f, 0.45f, 0}, 0, 0.3f, 0.05f, -1);
    Part(world, "ForearmL", upperL, {-0.3f, 0, 0}, 0, 0.28f, 0.045f, -1);
    Transform& upperR = Part(world, "UpperArmR", spine, {0.2f, 0.45f, 0}, 0, 0.3f, 0.05f);
    Transform& forearmR = Part(world, "ForearmR", upperR, {0.3f, 0, 0}, 0, 0.28f, 0.045f);
    Transform& hand = Bone(world, "Hand", forearmR, {0.28f, 0, 0});
    GameObject& blade = world.CreateObject("Blade", &hand);
    blade.AddComponent<platform::Rigidbody>().SetIsKinematic(true);
    auto& edge = blade.AddComponent<CapsuleCollider>();
    edge.direction = 2;
    edge.radius = 0.03f;
    edge.height = 1.0f;
    edge.center = {0, 0, 0.5f};
    auto& counter = blade.AddComponent<BeginCounter>();
    for (float side : {-1.0f, 1.0f}) {
        Transform& thigh =
            Part(world, side < 0 ? "ThighL" : "ThighR", hips, {0.1f * side, -0.05f, 0}, 1, 0.45f, 0.07f, -1);
        Part(world, side < 0 ? "ShinL" : "ShinR", thigh, {0, -0.45f, 0}, 1, 0.45f, 0.055f, -1);
    }
    model.AddComponent<platform::Puppet>();
    return {&upperL, &upperR, &counter};
}

void BM_PhysicsStepTwoFighters(benchmark::State& state) {
    World world;
    GameObject& floor = world.CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<platform::BoxCollider>().size = {20, 1, 20};
    const Fighter fighters[] = {MakeFighter(world, {0, 0, -0.7f}, 0), MakeFighter(world, {0, 0, 0.7f}, 180)};
    auto& physics = world.GetSystem<platform::PhysicsSystem>();
    world.Step();

    int frame = 0;
    for (auto _ : state) {
        // The animation of the frame: both arms swing about 60 degrees either way.
        const float swing = 60.0f * std::sin(static_cast<float>(frame++) * 0.15f);
        for (const Fighter& f : fighters) {
            f.upperArmR->SetLocalRotation(Quaternion::Euler(0, swing, 0));
            f.upperArmL->SetLocalRotation(Quaternion::Euler(0, -swing, 0));
        }
        physics.Step();
    }
    state.counters["bodies"] = physics.BodyCount();
    state.counters["pairs"] = physics.PairCount();
    state.counters["blade_begins_per_frame"] = benchmark::Counter(
        static_cast<double>(fighters[0].blade->begins + fighters[1].blade->begins) / static_cast<double>(frame));
}
BENCHMARK(BM_PhysicsStepTwoFighters)->Unit(benchmark::kMicrosecond);

}  // namespace
