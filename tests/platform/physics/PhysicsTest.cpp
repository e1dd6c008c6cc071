// Contact begins between colliders of every kind, colliders switched off and on, the begins of one step (decided
// before any callback runs, delivered in the colliders' creation order), dynamic bodies under gravity, time scale
// 0, and moving a dynamic body by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/Puppet.h"

namespace {

using platform::BoxCollider;
using platform::CapsuleCollider;
using platform::Collider;
using platform::Collision;
using platform::GameObject;
using platform::PhysicsSystem;
using platform::Rigidbody;
using platform::SphereCollider;
using platform::Vector3;
using platform::World;

// Keeps a copy of every contact begin it is told of.
class ContactRecorder : public platform::Component {
public:
    // Copies the collision, so that a test can inspect it after the step without relying on the
    // reference passed in.
    void OnCollisionEnter(const Collision& c) override { seen.push_back(c); }
    std::vector<Collision> seen;
};

// Fails on every contact begin, with a message that the test later looks for in the log.
class Thrower : public platform::Component {
public:
    void OnCollisionEnter(const Collision&) override { throw std::runtime_error("bad contact handler"); }
};

enum class Shape { Capsule, Sphere, Box };

// Gives the object a collider of the chosen kind and returns it as the base type. The capsule is
// sized here to be one unit wide and two tall, while the sphere and the box keep their default
// sizes.
Collider& AddShape(GameObject& go, Shape shape) {
    switch (shape) {
        case Shape::Capsule: {
            auto& c = go.AddComponent<CapsuleCollider>();
            c.radius = 0.5f;
            c.height = 2.0f;
            return c;
        }
        case Shape::Sphere:
            return go.AddComponent<SphereCollider>();
        case Shape::Box:
            return go.AddComponent<BoxCollider>();
    }
    // Reached only with a value outside the enum; without it the function could run off its end
    // without returning a reference.
    throw std::logic_error("shape");
}

// A kinematic body: a Rigidbody that follows its transform.
GameObject& Kinematic(World& world, const std::string& name, Shape shape, Vector3 at) {
    GameObject& go = world.CreateObject(name);
    // Placed before the body and its collider are added, so they never exist at the origin, where
    // they could overlap something.
    go.transform().SetPosition(at);
    go.AddComponent<Rigidbody>().SetIsKinematic(true);
    AddShape(go, shape);
    go.AddComponent<ContactRecorder>();
    return go;
}

// The box is 1 thick and centred at -0.5, which puts its top at y = 0, so heights in the tests
// read as heights above the floor. It has no Rigidbody and is therefore static.
GameObject& Floor(World& world) {
    GameObject& floor = world.CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {20, 1, 20};
    floor.AddComponent<ContactRecorder>();
    return floor;
}

// Needs an object that has a ContactRecorder, since the pointer is not checked. The result refers
// to the live list, so it grows with later steps.
const std::vector<Collision>& Seen(GameObject& go) { return go.GetComponent<ContactRecorder>()->seen; }

void StepFor(World& world, int frames) {
    for (int i = 0; i < frames; ++i) world.Step();
}

struct PairCase {
    const char* name;
    Shape a, b;
};
// GoogleTest finds this overload by its argument type and prints the case's name in messages in
// place of raw bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class KinematicPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(KinematicPairTest, ReportsOneBeginToBothObjectsWithPointsNormalsAndTheOther) {
    World world;
    // The two start 6 apart, so the first steps must report nothing.
    GameObject& a = Kinematic(world, "A", GetParam().a, {-3, 1, 0});
    GameObject& b = Kinematic(world, "B", GetParam().b, {3, 1, 0});
    auto& second = a.AddComponent<ContactRecorder>();  // every component of the object hears of it
    StepFor(world, 3);
    EXPECT_TRUE(Seen(a).empty());

    // Moved into each other; they stay overlapping for several steps but begin only once.
    a.transform().SetPosition({-0.4f, 1, 0});
    // The centres are now 0.8 apart and each shape reaches 0.5 towards the other, so they overlap
    // by 0.2 around x = 0, where the contact points are expected.
    b.transform().SetPosition({0.4f, 1, 0});
    StepFor(world, 5);
    ASSERT_EQ(Seen(a).size(), 1u);
    ASSERT_EQ(Seen(b).size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);

    // Each side is told about the other: the copy kept by A names B's transform, object and
    // collider, and the other way round.
    const Collision& toA = Seen(a)[0];
    const Collision& toB = Seen(b)[0];
    EXPECT_EQ(toA.transform, &b.transform());
    EXPECT_EQ(toA.gameObject, &b);
    EXPECT_EQ(toA.collider, b.GetComponent<Collider>());
    EXPECT_EQ(toB.transform, &a.transform());
    EXPECT_EQ(toB.collider, a.GetComponent<Collider>());
    ASSERT_FALSE(toA.contacts.empty());
    ASSERT_FALSE(toB.contacts.empty());
    for (const auto& c : toA.contacts) {
        EXPECT_NEAR(c.normal.Length(), 1.0f, 1e-3f);
        EXPECT_LT(c.normal.x, -0.9f) << "A's normals point from B towards A";
        EXPECT_NEAR(c.point.x, 0.0f, 0.15f);
        // The shapes touch along upright sides: the capsule's straight part and the box both run
        // from y = 0.5 to 1.5, so a contact point may lie up to 0.5 from the centre height.
        EXPECT_NEAR(c.point.y, 1.0f, 0.6f);
    }
    for (const auto& c : toB.contacts) EXPECT_GT(c.normal.x, 0.9f);
    // The begin was reported once, but the pair still counts as touching for as long as the
    // overlap lasts.
    EXPECT_TRUE(world.GetSystem<PhysicsSystem>().AreTouching(*a.GetComponent<Collider>(), *b.GetComponent<Collider>()));

    // Apart, then together again: a new begin.
    b.transform().SetPosition({3, 1, 0});
    // Steps are needed while the two are apart, so that the physics sees the touch end before they
    // meet again.
    StepFor(world, 2);
    b.transform().SetPosition({0.4f, 1, 0});
    StepFor(world, 2);
    EXPECT_EQ(Seen(a).size(), 2u);
    EXPECT_EQ(Seen(b).size(), 2u);
}

// Sphere and box appear in both orders, so the direction of the normals is checked whichever kind
// comes first. The last argument supplies the test name suffixes, which must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, KinematicPairTest,
                         ::testing::Values(PairCase{"CapsuleCapsule", Shape::Capsule, Shape::Capsule},
                                           PairCase{"SphereBox", Shape::Sphere, Shape::Box},
                                           PairCase{"BoxSphere", Shape::Box, Shape::Sphere},
                                           PairCase{"BoxBox", Shape::Box, Shape::Box},
                                           PairCase{"CapsuleSphere", Shape::Capsule, Shape::Sphere}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsContactTest, ADisabledColliderReportsNothingAndBeginsAgainWhenEnabled) {
    World world;
    GameObject& weapon = Kinematic(world, "Weapon", Shape::Capsule, {0, 1, 0});
    GameObject& body = Kinematic(world, "Body", Shape::Capsule, {0.3f, 1, 0});
    auto* blade = weapon.GetComponent<Collider>();
    // Switched off before the first step, so the overlap, with the centres only 0.3 apart, has
    // never been reported when the checks run.
    blade->SetEnabled(false);
    StepFor(world, 3);
    EXPECT_TRUE(Seen(weapon).empty());
    EXPECT_TRUE(Seen(body).empty());
    EXPECT_FALSE(blade->inPhysicsWorld());

    blade->SetEnabled(true);
    StepFor(world, 3);
    EXPECT_EQ(Seen(weapon).size(), 1u);
    EXPECT_EQ(Seen(body).size(), 1u);

    // Off and on again between two steps while still overlapping counts as a new touch.
    blade->SetEnabled(false);
    // No step runs between the two calls, so the new begin has to come from the switching itself
    // and not from a step that saw the shapes apart.
    blade->SetEnabled(true);
    world.Step();
    EXPECT_EQ(Seen(weapon).size(), 2u);

    // An inactive object takes its colliders out of the world as well.
    const int before = world.GetSystem<PhysicsSystem>().BodyCount();
    body.SetActive(false);
    // The count drops as soon as the object is deactivated, without waiting for a step.
    EXPECT_EQ(world.GetSystem<PhysicsSystem>().BodyCount(), before - 1);
    StepFor(world, 2);
    body.SetActive(true);
    StepFor(world, 2);
    // Coming back while still overlapping is a third begin, after the first touch and the switch
    // off and on.
    EXPECT_EQ(Seen(weapon).size(), 3u);
}

TEST(PhysicsContactTest, ACallbackChangesNoBeginOfItsOwnStep) {
    // The handler on the weapon switches the weapon off at its first touch: the second body it overlapped in the
    // same step still hears of it, since the step's begins were decided before any callback ran.
    class SwitchOff : public platform::Component {
    public:
        void OnCollisionEnter(const Collision&) override {
            ++calls;
            gameObject().GetComponent<Collider>()->SetEnabled(false);
        }
        int calls = 0;
    };
    World world;
    GameObject& weapon = world.CreateObject("Weapon");
    weapon.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& blade = weapon.AddComponent<BoxCollider>();
    blade.size = {3, 0.2f, 0.2f};
    auto& handler = weapon.AddComponent<SwitchOff>();
    GameObject& left = Kinematic(world, "Left", Shape::Sphere, {-1, 0, 0});
    GameObject& right = Kinematic(world, "Right", Shape::Sphere, {1, 0, 0});
    world.Step();
    EXPECT_EQ(handler.calls, 2);
    EXPECT_EQ(Seen(left).size(), 1u);
    EXPECT_EQ(Seen(right).size(), 1u);
    EXPECT_FALSE(blade.inPhysicsWorld());
    // From the next step on the switch counts: nothing more, and switched on again, both begin anew.
    world.Step();
    EXPECT_EQ(handler.calls, 2);
    blade.SetEnabled(true);
    world.Step();
    EXPECT_EQ(handler.calls, 4);
}

// A fighter's blade as the game's weapon handles it: a hit on the other fighter's body cuts that fighter's
// attack, switching the other blade off. Every begin goes into one log, "who heard: of whom".
std::vector<std::string> heard;
class Striker : public platform::Component {
public:
    void OnCollisionEnter(const Collision& c) override {
        heard.push_back(name() + ": " + c.gameObject->name());
        if (c.gameObject->CompareTag("Ragdoll") && cuts) cuts->GetComponent<Collider>()->SetEnabled(false);
    }
    GameObject* cuts = nullptr;
};
class Listener : public platform::Component {
public:
    void OnCollisionEnter(const Collision& c) override { heard.push_back(name() + ": " + c.gameObject->name()); }
};

TEST(PhysicsContactTest, ATradeLandsBothWaysInTheOrderTheCollidersWereCreated) {
    heard.clear();
    World world;
    auto body = [&](const char* name, float x) -> GameObject& {
        GameObject& go = world.CreateObject(name);
        go.SetTag("Ragdoll");
        go.transform().SetPosition({x, 1, 0});
        go.AddComponent<Rigidbody>().SetIsKinematic(true);
        go.AddComponent<CapsuleCollider>().radius = 0.3f;
        go.AddComponent<Listener>();
        return go;
    };
    auto blade = [&](const char* name, float x) -> GameObject& {
        GameObject& go = world.CreateObject(name);
        go.transform().SetPosition({x, 6, 0});
        go.AddComponent<Rigidbody>().SetIsKinematic(true);
        go.AddComponent<SphereCollider>().radius = 0.1f;
        return go;
    };
    body("BodyA", -2);
    GameObject& bladeB = blade("BladeB", 2);
    GameObject& bladeA = blade("BladeA", -2);
    body("BodyB", 2);
    bladeA.AddComponent<Striker>().cuts = &bladeB;
    bladeB.AddComponent<Striker>().cuts = &bladeA;
    world.Step();
    ASSERT_TRUE(heard.empty());

    // Both blades strike within one step: A's into B's body, B's into A's.
    bladeA.transform().SetPosition({2.2f, 1, 0});
    bladeB.transform().SetPosition({-2.2f, 1, 0});
    world.Step();
    // BodyA's pair with BladeB first (the older collider of each pair decides), then BladeA's with BodyB, each to
    // its older collider's object first. BladeA was cut by then, and its strike still lands.
    const std::vector<std::string> both{"BodyA: BladeB", "BladeB: BodyA", "BladeA: BodyB", "BodyB: BladeA"};
    EXPECT_EQ(heard, both);
    EXPECT_FALSE(bladeA.GetComponent<Collider>()->inPhysicsWorld());
    EXPECT_FALSE(bladeB.GetComponent<Collider>()->inPhysicsWorld());
    world.Step();
    EXPECT_EQ(heard, both);
}

// Several begins in one step come in the order the colliders were created, however the pairs came within reach,
// left it and came back: three blades, each over a target of its own, all go in at once (from within reach or
// from afar).
struct OrderCase {
    const char* name;
    std::string created;              // the blades with their targets, in the order they are made
    std::vector<std::string> before;  // "reach X": blade X comes within reach of its target; "drop X": X leaves
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class SimultaneousBeginsTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SimultaneousBeginsTest, ComeInTheOrderTheCollidersWereCreated) {
    heard.clear();
    World world;
    Floor(world);
    std::map<std::string, GameObject*> named;  // the blades and the part
    for (char c : GetParam().created) {
        const std::string name(1, c);
        const float x = c == 'L' ? -3.0f : c == 'M' ? 0.0f : 3.0f;
        GameObject& target = world.CreateObject("Target");  // high above the floor: static pairs never form
        target.transform().SetPosition({x, 5, 0});
        target.AddComponent<BoxCollider>();
        GameObject& blade = world.CreateObject(name);
        blade.transform().SetPosition({x, 20, 0});
        blade.AddComponent<Rigidbody>().SetIsKinematic(true);
        blade.AddComponent<SphereCollider>();
        blade.AddComponent<Striker>();
        named[name] = &blade;
    }
    // A living puppet's part lying in the floor: a pair that is never tested.
    GameObject& model = world.CreateObject("Model");
    model.transform().SetPosition({8, 0, 0});
    GameObject& part = world.CreateObject("part", &model.transform());
    part.SetTag("Ragdoll");
    part.transform().SetLocalPosition({0, 0.3f, 0});
    part.AddComponent<SphereCollider>().SetEnabled(false);
    model.AddComponent<platform::Puppet>();
    named["part"] = &part;
    world.Step();

    for (const std::string& step : GetParam().before) {
        GameObject& go = *named.at(step.substr(step.find(' ') + 1));
        const bool reach = step.starts_with("reach");
        go.GetComponent<Collider>()->SetEnabled(reach);
        if (reach && &go != &part) go.transform().SetPosition({go.transform().position().x, 6.015f, 0});  // 1.5 cm up
        StepFor(world, 2);
    }
    EXPECT_TRUE(heard.empty());
    for (const char* name : {"L", "M", "R"}) {
        named[name]->GetComponent<Collider>()->SetEnabled(true);
        named[name]->transform().SetPosition({named[name]->transform().position().x, 5.815f, 0});  // 18.5 cm in
    }
    world.Step();
    std::vector<std::string> expected;
    for (char c : GetParam().created) expected.push_back(std::string(1, c) + ": Target");
    EXPECT_EQ(heard, expected);
    // They go on touching: no begin again.
    StepFor(world, 5);
    EXPECT_EQ(heard, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Order, SimultaneousBeginsTest,
    ::testing::Values(
        OrderCase{"AllAtOnce", "LMR", {}},
        OrderCase{"ComingWithinReachInTheirOrder", "LMR", {"reach L", "reach M", "reach R"}},
        OrderCase{"ComingWithinReachTheOtherWay", "LMR", {"reach R", "reach M", "reach L"}},
        OrderCase{"CreatedTheOtherWay", "RML", {"reach L", "reach M", "reach R"}},
        OrderCase{"APairLeavingAndComingBack", "MLR", {"reach L", "reach M", "reach R", "drop M", "reach M"}},
        OrderCase{"AnUntestedPairComingAndGoing", "LRM", {"reach part", "reach R", "drop part", "reach L"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsContactTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    // Created before the world so that it is already capturing when the handler throws during the
    // step.
    platform::LogCapture log;
    World world;
    GameObject& a = world.CreateObject("A");
    a.AddComponent<Rigidbody>().SetIsKinematic(true);
    // Added ahead of the recorder, so that with handlers called in the order of adding, an
    // exception that ended the delivery would leave the recorder empty.
    a.AddComponent<Thrower>();
    a.AddComponent<SphereCollider>();
    auto& after = a.AddComponent<ContactRecorder>();
    GameObject& b = Kinematic(world, "B", Shape::Sphere, {0.5f, 0, 0});
    world.Step();
    EXPECT_EQ(after.seen.size(), 1u);
    EXPECT_EQ(Seen(b).size(), 1u);
    // The entry has to carry both the name of the callback and the exception's own text, so that a
    // failing handler can be traced.
    EXPECT_TRUE(log.Contains("OnCollisionEnter"));
    EXPECT_TRUE(log.Contains("bad contact handler"));
}

TEST(PhysicsContactTest, StaticCollidersNeverMeetEachOther) {
    World world;
    GameObject& floor = Floor(world);
    GameObject& wall = world.CreateObject("Wall");
    // The wall stands at the origin and reaches from y = -2 to 2, straight through the floor's
    // slab between -1 and 0, so the two really do overlap.
    wall.AddComponent<BoxCollider>().size = {1, 4, 1};
    wall.AddComponent<ContactRecorder>();
    StepFor(world, 3);
    EXPECT_TRUE(Seen(floor).empty());
    EXPECT_TRUE(Seen(wall).empty());
    // Zero pairs means that two static colliders are not even tracked together, which is more than
    // leaving their contact unreported.
    EXPECT_EQ(world.GetSystem<PhysicsSystem>().PairCount(), 0);
}

TEST(PhysicsContactTest, ASimulatedBodyElsewhereChangesNoContactOfKinematicBodies) {
    // The same sweep of a kinematic blade through a kinematic and a static body, once with nothing simulated
    // and once with a ball falling far away: the same begins at the same steps, with the same points.
    auto sweep = [](bool withBall) {
        World world;
        if (withBall) {
            GameObject& ball = world.CreateObject("Ball");
            // The ball is 50 away from the sweep, so it can have no contact with it and could
            // influence the result only through the simulation as a whole.
            ball.transform().SetPosition({50, 3, 0});
            ball.AddComponent<SphereCollider>();
            ball.AddComponent<Rigidbody>();
        }
        GameObject& hand = world.CreateObject("Hand");
        hand.AddComponent<Rigidbody>().SetIsKinematic(true);
        // The blade has no Rigidbody of its own and hangs from the kinematic hand, one unit out,
        // so turning the hand carries it round in a circle.
        GameObject& blade = world.CreateObject("Blade", &hand.transform());
        blade.transform().SetLocalPosition({0, 0, 1});
        auto& edge = blade.AddComponent<CapsuleCollider>();
        edge.radius = 0.05f;
        edge.direction = 2;
        auto& heard = blade.AddComponent<ContactRecorder>();
        // The body stands 1.3 from the turning axis with a radius of 0.5, so its near side is at
        // 0.8 and the blade's centre, circling at 1, passes through it.
        Kinematic(world, "Body", Shape::Capsule, {1.2f, 0, 0.5f});
        GameObject& post = world.CreateObject("Post");
        post.transform().SetPosition({-1.2f, 0, 0.5f});
        post.AddComponent<BoxCollider>().size = {0.3f, 2, 0.3f};
        std::vector<std::pair<int, Vector3>> begins;
        for (int frame = 0; frame < 240; ++frame) {
            // Three degrees a frame over 240 frames make 720 degrees, two full turns, so both
            // obstacles are met twice and at least four begins are expected.
            hand.transform().SetRotation(platform::Quaternion::Euler(0, frame * 3.0f, 0));
            // The number heard so far marks where this frame's begins start in the list, so each
            // can be stored with its frame and first contact point.
            const size_t before = heard.seen.size();
            world.Step();
            for (size_t i = before; i < heard.seen.size(); ++i)
                begins.push_back({frame, heard.seen[i].contacts[0].point});
        }
        return begins;
    };
    const auto alone = sweep(false);
    const auto withBall = sweep(true);
    EXPECT_GE(alone.size(), 4u);  // both bodies, at least twice round
    ASSERT_EQ(alone.size(), withBall.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(alone[i].first, withBall[i].first);
        // Compared for equality and not within a tolerance, since the falling ball must not change
        // the result at all.
        EXPECT_EQ(alone[i].second, withBall[i].second);
    }
}

// A simulated body, because its Rigidbody is not made kinematic: it falls under gravity and is
// moved by the physics, which then writes the transform.
GameObject& Ball(World& world, Vector3 at) {
    GameObject& ball = world.CreateObject("Ball");
    ball.transform().SetPosition(at);
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    ball.AddComponent<Rigidbody>();
    ball.AddComponent<ContactRecorder>();
    return ball;
}

TEST(PhysicsDynamicsTest, ASphereFallsOntoAStaticBoxAndRests) {
    World world;
    GameObject& floor = Floor(world);
    GameObject& ball = Ball(world, {0, 3, 0});
    world.Step();
    EXPECT_LT(ball.transform().position().y, 3.0f);
    EXPECT_LT(ball.GetComponent<Rigidbody>()->velocity().y, 0.0f);

    // Three seconds are ample: at earth gravity the drop of 2.5 to the floor takes about 0.7 s,
    // and the rest lets the ball settle.
    StepFor(world, 180);
    // At rest the centre lies one radius, 0.5, above the floor's top at 0.
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(ball.GetComponent<Rigidbody>()->velocity().Length(), 0.05f);
    // A single begin over the whole time means that settling did not break the contact and start
    // it anew.
    ASSERT_EQ(Seen(ball).size(), 1u);
    EXPECT_EQ(Seen(ball)[0].gameObject, &floor);
    EXPECT_GT(Seen(ball)[0].contacts[0].normal.y, 0.9f);  // up, away from the floor
    ASSERT_EQ(Seen(floor).size(), 1u);
    EXPECT_LT(Seen(floor)[0].contacts[0].normal.y, -0.9f);
}

TEST(PhysicsDynamicsTest, TimeScaleZeroFreezesEverything) {
    World world;
    Floor(world);
    GameObject& ball = Ball(world, {0, 3, 0});
    GameObject& probe = Kinematic(world, "Probe", Shape::Sphere, {5, 3, 0});
    world.clock().SetTimeScale(0);
    StepFor(world, 30);
    // An exact comparison is right here, since a frozen world must not move the ball even by a
    // rounding error.
    EXPECT_EQ(ball.transform().position().y, 3.0f);
    probe.transform().SetPosition({0.5f, 3, 0});  // into the ball, while frozen
    StepFor(world, 5);
    // The probe is 0.5 from the ball's centre and deep inside it, yet contacts wait too while time
    // stands still.
    EXPECT_TRUE(Seen(probe).empty());

    world.clock().SetTimeScale(1);
    world.Step();
    // The overlap made during the freeze is not lost: the first step with time running reports it.
    EXPECT_EQ(Seen(probe).size(), 1u);
    EXPECT_LT(ball.transform().position().y, 3.0f);
}

TEST(PhysicsDynamicsTest, ADynamicBodyMovedByHandGoesOnFromThere) {
    World world;
    Floor(world);
    GameObject& ball = Ball(world, {0, 3, 0});
    // Lets the ball pick up some speed first, so that the move happens in the middle of a fall.
    StepFor(world, 10);
    ball.transform().SetPosition({4, 6, 0});
    world.Step();
    EXPECT_NEAR(ball.transform().position().x, 4.0f, 1e-3f);
    // After eleven steps at earth gravity the speed is about 1.8 a second, or 0.03 a step, so a
    // ball that goes on from 6 stays within this narrow window.
    EXPECT_GT(ball.transform().position().y, 5.9f);
    EXPECT_LT(ball.transform().position().y, 6.0f);
}

TEST(PhysicsDynamicsTest, AKinematicRigidbodyCarriesTheCollidersBelowIt) {
    World world;
    GameObject& hand = world.CreateObject("Hand");
    // Only the hand gets a Rigidbody; the blade's collider is a child and has to move as part of
    // that body.
    hand.AddComponent<Rigidbody>().SetIsKinematic(true);
    GameObject& blade = world.CreateObject("Blade", &hand.transform());
    blade.transform().SetLocalPosition({0, 1, 0});
    blade.AddComponent<CapsuleCollider>().radius = 0.1f;
    blade.AddComponent<ContactRecorder>();
    GameObject& ball = Ball(world, {3, 1, 0});
    // Without gravity the ball stays at the height of the blade until it is struck.
    ball.GetComponent<Rigidbody>()->SetUseGravity(false);
    StepFor(world, 2);
    // The blade now spans x from 2.4 to 2.6, while the ball, centred at 3, begins at 2.5, so they
    // overlap by 0.1.
    hand.transform().SetPosition({2.5f, 0, 0});  // the blade, one metre up, swings into the ball
    StepFor(world, 2);
    // The recorder sits on the blade, so the contact is delivered to the object with the collider,
    // although the Rigidbody is on its parent.
    ASSERT_EQ(Seen(blade).size(), 1u);
    EXPECT_EQ(Seen(blade)[0].gameObject, &ball);
    // Only the blade moves with the hand; the ball is pushed, not the other way round.
    StepFor(world, 10);
    EXPECT_GT(ball.transform().position().x, 3.0f);
    EXPECT_NEAR(blade.transform().position().x, 2.5f, 1e-5f);
}

}  // namespace
