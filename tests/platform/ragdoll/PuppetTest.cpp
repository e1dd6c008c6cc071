// The ragdoll puppet on a three-part model (hips, spine, head): living parts follow their bones, a killed puppet
// collapses onto a floor with its parts joined, a disabled puppet leaves the bones to animation.
#include <gtest/gtest.h>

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
using platform::Collision;
using platform::GameObject;
using platform::PhysicsSystem;
using platform::Puppet;
using platform::Quaternion;
using platform::Rigidbody;
using platform::SphereCollider;
using platform::Transform;
using platform::Vector3;
using platform::World;

class ContactRecorder : public platform::Component {
public:
    void OnCollisionEnter(const Collision& c) override { seen.push_back(c.gameObject); }
    std::vector<GameObject*> seen;
};

class PuppetTest : public ::testing::Test {
protected:
    void SetUp() override {
        floor = &world.CreateObject("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>().size = {20, 1, 20};

        model = &world.CreateObject("Model");
        GameObject& armature = world.CreateObject("Armature", &model->transform());
        hips = &Part("Hips", armature.transform(), {0, 1, 0});
        auto& pelvis = hips->gameObject().AddComponent<CapsuleCollider>();
        pelvis.direction = 0;
        pelvis.radius = 0.12f;
        pelvis.height = 0.45f;
        spine = &Part("Spine", *hips, {0, 0.1f, 0});
        auto& torso = spine->gameObject().AddComponent<CapsuleCollider>();
        torso.radius = 0.1f;
        torso.height = 0.5f;
        torso.center = {0, 0.25f, 0};
        head = &Part("Head", *spine, {0, 0.55f, 0});
        auto& skull = head->gameObject().AddComponent<SphereCollider>();
        skull.radius = 0.12f;
        skull.center = {0, 0.12f, 0};
        // An untagged collider under the model is scenery, not a body part.
        GameObject& prop = world.CreateObject("Prop", &armature.transform());
        prop.transform().SetLocalPosition({3, 0.5f, 0});
        prop.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
        for (Transform* t : {hips, spine, head}) recorders.push_back(&t->gameObject().AddComponent<ContactRecorder>());
        puppet = &model->AddComponent<Puppet>();
    }

    Transform& Part(const char* name, Transform& parent, Vector3 local) {
        GameObject& go = world.CreateObject(name, &parent);
        go.SetTag("Ragdoll");
        go.transform().SetLocalPosition(local);
        return go.transform();
    }

    // A kinematic blade, the way a fighter's live weapon is set up.
    GameObject& Blade(Vector3 at) {
        GameObject& blade = world.CreateObject("Blade");
        blade.transform().SetPosition(at);
        blade.AddComponent<Rigidbody>().SetIsKinematic(true);
        auto& c = blade.AddComponent<CapsuleCollider>();
        c.radius = 0.05f;
        c.height = 0.8f;
        bladeContacts = &blade.AddComponent<ContactRecorder>();
        return blade;
    }

    void StepFor(int frames) {
        for (int i = 0; i < frames; ++i) world.Step();
    }

    World world;
    GameObject* floor = nullptr;
    GameObject* model = nullptr;
    Transform* hips = nullptr;
    Transform* spine = nullptr;
    Transform* head = nullptr;
    Puppet* puppet = nullptr;
    std::vector<ContactRecorder*> recorders;
    ContactRecorder* bladeContacts = nullptr;
};

TEST_F(PuppetTest, FindsTheTaggedPartsParentsFirstAndKeepsThemStillWhileAlive) {
    ASSERT_EQ(puppet->partCount(), 3);
    EXPECT_EQ(&puppet->part(0)->transform(), hips);
    EXPECT_EQ(&puppet->part(1)->transform(), spine);
    EXPECT_EQ(&puppet->part(2)->transform(), head);
    EXPECT_EQ(puppet->part(3), nullptr);
    EXPECT_EQ(puppet->mode(), Puppet::Mode::Active);
    EXPECT_EQ(puppet->state(), Puppet::State::Alive);
    EXPECT_FALSE(puppet->DrivesBones());

    const Vector3 headAt = head->position();
    StepFor(60);
    EXPECT_EQ(head->position(), headAt);  // kinematic: gravity does nothing to a living puppet
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(puppet->part(i)->inPhysicsWorld());
}

TEST_F(PuppetTest, OneRagdollsOwnPartsNeverMeetEachOther) {
    // The spine capsule reaches into the hips and the head sphere into the spine, alive and dead.
    StepFor(5);
    EXPECT_EQ(world.GetSystem<PhysicsSystem>().PairCount(), 0);
    for (auto* r : recorders) EXPECT_TRUE(r->seen.empty());
    puppet->Kill();
    StepFor(120);
    for (auto* r : recorders)
        for (GameObject* other : r->seen) EXPECT_EQ(other, floor) << "a part touched " << other->name();
}

TEST_F(PuppetTest, LivingPartsMeetBladesButNeitherStaticCollidersNorAnotherLivingPuppet) {
    // Sunk into the floor, with a second living puppet's part inside its spine: nothing is tested or reported.
    model->transform().SetPosition({0, -0.95f, 0});
    GameObject& other = world.CreateObject("Other");
    GameObject& arm = world.CreateObject("Arm", &other.transform());
    arm.SetTag("Ragdoll");
    arm.transform().SetPosition({0.05f, 0.4f, 0});
    arm.AddComponent<SphereCollider>().radius = 0.1f;
    auto& armContacts = arm.AddComponent<ContactRecorder>();
    other.AddComponent<Puppet>();
    StepFor(3);
    EXPECT_EQ(world.GetSystem<PhysicsSystem>().PairCount(), 0);
    for (auto* r : recorders) EXPECT_TRUE(r->seen.empty());
    EXPECT_TRUE(armContacts.seen.empty());

    // A blade through the spine meets it, and the other puppet's part beside it.
    Blade(spine->position() + Vector3{0, 0.25f, 0});
    world.Step();
    EXPECT_GT(world.GetSystem<PhysicsSystem>().PairCount(), 0);
    ASSERT_EQ(recorders[1]->seen.size(), 1u);
    EXPECT_EQ(recorders[1]->seen[0], &bladeContacts->gameObject());
    EXPECT_EQ(armContacts.seen.size(), 1u);
}

TEST_F(PuppetTest, TheBladeInItsOwnHandMeetsNoneOfItsParts) {
    // Through the spine and the head, below the model: nothing. Taken out of the model, it meets them.
    GameObject& blade = Blade(spine->position() + Vector3{0, 0.4f, 0});
    blade.transform().SetParent(spine);
    StepFor(3);
    EXPECT_TRUE(bladeContacts->seen.empty());
    for (auto* r : recorders) EXPECT_TRUE(r->seen.empty());
    blade.transform().SetParent(nullptr);
    world.Step();
    EXPECT_EQ(recorders[1]->seen.size(), 1u);
    EXPECT_EQ(recorders[2]->seen.size(), 1u);
}

class PuppetSpeedTest : public PuppetTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PuppetSpeedTest, AKilledPuppetKeepsTheSpeedItsBonesHad) {
    // Carried at 3 m/s, with no blade near to have its parts tested; with the parameter, an object made just
    // before the last step changes the hierarchy in between.
    for (int i = 0; i < 10; ++i) {
        if (GetParam() && i == 9) world.CreateObject("Spark");
        model->transform().SetPosition({0.05f * static_cast<float>(i), 0, 0});
        world.Step();
    }
    const float before = hips->position().x;
    puppet->Kill();
    world.Step();
    EXPECT_NEAR(hips->position().x - before, 0.05f, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(Hierarchy, PuppetSpeedTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ChangedBeforeTheLastStep" : "Unchanged"; });

TEST_F(PuppetTest, KillCollapsesOntoTheFloorAndComesToRestWithThePartsJoined) {
    model->transform().SetRotation(Quaternion::Euler(0, 0, 12));  // leaning, so it does not balance
    StepFor(2);
    const Vector3 headBefore = head->position();
    // Where each child's joint sits in its parent part's space; a joint that holds keeps it there.
    const Vector3 spineAnchor = hips->InverseTransformPoint(spine->position());
    const Vector3 headAnchor = spine->InverseTransformPoint(head->position());
    const float hipsToHead = Vector3::Distance(hips->position(), head->position());

    puppet->Kill();
    EXPECT_EQ(puppet->state(), Puppet::State::Dead);
    EXPECT_TRUE(puppet->DrivesBones());
    StepFor(270);  // 4.5 s
    const Vector3 hipsAt = hips->position(), headAt = head->position();
    StepFor(30);  // to 5 s

    EXPECT_LT(head->position().y, headBefore.y - 0.8f) << "collapsed";
    EXPECT_LT(Vector3::Distance(hips->position(), hipsAt), 0.005f) << "at rest";
    EXPECT_LT(Vector3::Distance(head->position(), headAt), 0.005f) << "at rest";
    for (Transform* t : {hips, spine, head}) EXPECT_GT(t->position().y, 0.0f) << t->name() << " is under the floor";
    EXPECT_LT(Vector3::Distance(hips->TransformPoint(spineAnchor), spine->position()), 0.03f);
    EXPECT_LT(Vector3::Distance(spine->TransformPoint(headAnchor), head->position()), 0.03f);
    EXPECT_NEAR(Vector3::Distance(hips->position(), head->position()), hipsToHead, 0.25f);
    bool landed = false;
    for (auto* r : recorders) landed = landed || !r->seen.empty();
    EXPECT_TRUE(landed);
}

// Writes the bind pose into the bones every frame, as an animator that ignores the puppet would.
class StubbornAnimator : public platform::Component {
public:
    void Update() override {
        for (size_t i = 0; i < bones.size(); ++i) {
            bones[i]->SetLocalPosition(pose[i]);
            bones[i]->SetLocalRotation(Quaternion::Identity());
        }
    }
    std::vector<Transform*> bones;
    std::vector<Vector3> pose;
};

TEST_F(PuppetTest, ADeadPuppetsBodiesWinOverAnythingElseWritingTheBones) {
    auto& animator = model->AddComponent<StubbornAnimator>();
    for (Transform* t : {hips, spine, head}) {
        animator.bones.push_back(t);
        animator.pose.push_back(t->localPosition());
    }
    model->transform().SetRotation(Quaternion::Euler(0, 0, 12));
    puppet->Kill();
    StepFor(300);  // long enough for the bodies to fall asleep on the floor
    EXPECT_LT(hips->position().y, 0.3f);
    EXPECT_LT(head->position().y, 0.3f);
}

TEST_F(PuppetTest, ADeadPuppetSwitchedOffAndOnIsJoinedAgain) {
    model->transform().SetRotation(Quaternion::Euler(0, 0, 12));
    puppet->Kill();
    StepFor(10);
    model->SetActive(false);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(puppet->part(i)->inPhysicsWorld());
    model->SetActive(true);
    const Vector3 spineAnchor = hips->InverseTransformPoint(spine->position());
    StepFor(240);
    EXPECT_LT(Vector3::Distance(hips->TransformPoint(spineAnchor), spine->position()), 0.03f);
    EXPECT_GT(spine->position().y, 0.0f);
}

TEST_F(PuppetTest, AKilledPuppetKeepsRoughlyTheSpeedTheAnimationGaveIt) {
    for (int i = 1; i <= 5; ++i) {
        model->transform().SetPosition({0.04f * static_cast<float>(i), 0, 0});  // 2.4 m/s along x
        world.Step();
    }
    puppet->Kill();
    const float x = hips->position().x;
    StepFor(6);
    EXPECT_GT(hips->position().x - x, 0.15f);
}

TEST_F(PuppetTest, DisabledLeavesTheBonesToAnimationAndActiveFollowsThem) {
    Blade({0.6f, 1.8f, 0});
    puppet->SetMode(Puppet::Mode::Disabled);
    StepFor(2);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(puppet->part(i)->inPhysicsWorld());

    // The animation swings the head into the blade: no physics sees it, and nothing moves the bone back.
    head->SetLocalPosition({0.55f, 0.5f, 0});
    const Vector3 headAt = head->position();
    StepFor(5);
    EXPECT_TRUE(bladeContacts->seen.empty());
    EXPECT_EQ(head->position(), headAt);

    // Active again: the head's body is where its bone is, touching the blade.
    puppet->SetMode(Puppet::Mode::Active);
    world.Step();
    ASSERT_EQ(bladeContacts->seen.size(), 1u);
    EXPECT_EQ(bladeContacts->seen[0], &head->gameObject());
    EXPECT_EQ(recorders[2]->seen.size(), 1u);
    EXPECT_EQ(head->position(), headAt);
}

TEST_F(PuppetTest, ADeadPuppetDisabledStopsDrivingTheBonesAndKillActivatesADisabledOne) {
    puppet->SetMode(Puppet::Mode::Disabled);
    puppet->Kill();
    EXPECT_EQ(puppet->mode(), Puppet::Mode::Active);
    StepFor(20);
    EXPECT_LT(hips->position().y, 0.95f);

    puppet->SetMode(Puppet::Mode::Disabled);
    EXPECT_FALSE(puppet->DrivesBones());
    hips->SetPosition({1, 2, 0});
    StepFor(10);
    EXPECT_EQ(hips->position(), (Vector3{1, 2, 0}));

    puppet->SetMode(Puppet::Mode::Active);  // still dead: it falls from where the bones are
    StepFor(10);
    EXPECT_LT(hips->position().y, 1.9f);
    EXPECT_NEAR(hips->position().x, 1.0f, 0.3f);
}

TEST_F(PuppetTest, SetAliveHandsTheBonesBackToAnimation) {
    puppet->Kill();
    StepFor(60);
    puppet->SetAlive();
    EXPECT_EQ(puppet->state(), Puppet::State::Alive);
    EXPECT_FALSE(puppet->DrivesBones());
    hips->SetPosition({0, 1.5f, 0});
    hips->SetRotation(Quaternion::Identity());
    spine->SetLocalPosition({0, 0.1f, 0});
    spine->SetLocalRotation(Quaternion::Identity());
    StepFor(30);
    EXPECT_EQ(hips->position(), (Vector3{0, 1.5f, 0}));
    EXPECT_EQ(spine->localPosition(), (Vector3{0, 0.1f, 0}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(puppet->part(i)->inPhysicsWorld());
}

TEST_F(PuppetTest, PhysicsHandsEveryBoneBackInThePoseTheAnimationLastGaveIt) {
    // Some bones only an animation's rotation moves; the ragdoll moves them all, positions included.
    const std::vector<Transform*> bones = {hips, spine, head};
    for (bool byDisabling : {false, true}) {
        SCOPED_TRACE(byDisabling ? "disabled while dead" : "alive again");
        puppet->SetAlive();
        puppet->SetMode(Puppet::Mode::Active);
        hips->SetLocalPosition({0, 1, 0});
        hips->SetLocalRotation(Quaternion::Euler(0, 30, 0));
        spine->SetLocalRotation(Quaternion::Euler(20, 0, 0));
        head->SetLocalPosition({0, 0.55f, 0});
        std::vector<std::pair<Vector3, Quaternion>> animated;
        for (Transform* t : bones) animated.push_back({t->localPosition(), t->localRotation()});
        puppet->Kill();
        StepFor(60);
        ASSERT_LT(head->position().y, 1.0f);  // on the floor
        if (byDisabling)
            puppet->SetMode(Puppet::Mode::Disabled);
        else
            puppet->SetAlive();
        for (size_t i = 0; i < bones.size(); ++i) {
            EXPECT_EQ(bones[i]->localPosition(), animated[i].first) << bones[i]->gameObject().name();
            EXPECT_LT(Quaternion::Angle(bones[i]->localRotation(), animated[i].second), 1e-3f)
                << bones[i]->gameObject().name();
        }
        StepFor(5);  // and they stay there: nothing of the fall is left to pull them back
        EXPECT_EQ(head->localPosition(), animated[2].first);
    }
}

TEST_F(PuppetTest, AListedPartSetReplacesTheTaggedOnes) {
    puppet->bodyParts = {hips->gameObject().GetComponent<CapsuleCollider>(),
                         spine->gameObject().GetComponent<CapsuleCollider>()};
    puppet->RefreshParts();
    ASSERT_EQ(puppet->partCount(), 2);
    EXPECT_EQ(&puppet->part(1)->transform(), spine);
    // The head is no part any more: carried by a kinematic Rigidbody it is free, and meets the floor it is lowered
    // into, as no living part would. Below the puppet's object, like the blade in a hand, it meets no part of it.
    head->gameObject().AddComponent<Rigidbody>().SetIsKinematic(true);
    head->SetPosition({0.5f, -0.1f, 0});
    world.Step();
    ASSERT_EQ(recorders[2]->seen.size(), 1u);
    EXPECT_EQ(recorders[2]->seen[0], floor);
    head->SetPosition(spine->position());
    world.Step();
    EXPECT_EQ(recorders[2]->seen.size(), 1u);
    EXPECT_TRUE(recorders[1]->seen.empty());
    head->gameObject().GetComponent<SphereCollider>()->SetEnabled(false);
    puppet->Kill();
    StepFor(30);
    EXPECT_LT(hips->position().y, 0.9f);
}

TEST(PuppetSetUpTest, APuppetPlacedBeforeItsModelWasBuiltFindsThePartsAtStart) {
    World world;
    GameObject& model = world.CreateObject("Model");
    Puppet& puppet = model.AddComponent<Puppet>();
    EXPECT_EQ(puppet.partCount(), 0);
    GameObject& hips = world.CreateObject("Hips", &model.transform());
    hips.SetTag("Ragdoll");
    hips.AddComponent<SphereCollider>();
    world.Step();
    ASSERT_EQ(puppet.partCount(), 1);
    puppet.Kill();
    world.Step();
    EXPECT_LT(hips.transform().position().y, 0.0f);
}

}  // namespace
