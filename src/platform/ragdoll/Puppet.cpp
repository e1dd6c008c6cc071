// The ragdoll puppet: claims its parts' colliders, switches their bodies between following the bones and being
// simulated, and joins the simulated parts with cone-twist (or ball) joints.
#include "platform/ragdoll/Puppet.h"

#include <algorithm>

#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace platform {

using physics_detail::FromBt;
using physics_detail::ToBt;

// Holds a constraint between two part bodies. The bodies belong to the parts' colliders, which may go first:
// the constraint is only touched through Bullet while it is in the world, which implies both bodies are.
struct Puppet::Joint {
    std::unique_ptr<btTypedConstraint> constraint;
    btDiscreteDynamicsWorld* world = nullptr;
    // Bullet's world keeps a plain pointer to the constraint, so it has to be taken out before the
    // unique_ptr frees it. The world is null until the constraint has been added.
    ~Joint() {
        if (world && InWorld()) world->removeConstraint(constraint.get());
    }
    // Compares addresses only and never reads through the constraint, so the answer does not
    // depend on its bodies still existing. The world must be set before the call.
    bool InWorld() const {
        for (int i = 0; i < world->getNumConstraints(); ++i)
            if (world->getConstraint(i) == constraint.get()) return true;
        return false;
    }
};

namespace {

constexpr float kMinPartMass = 0.1f;  // kilograms; tiny parts make the joints jitter

// A root has depth 0 and its direct child depth 1.
int DepthOf(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

}  // namespace

// Constructor and destructor are defined here because the header only declares Joint, and
// destroying the unique_ptrs in joints_ needs the complete type.
Puppet::Puppet() = default;
Puppet::~Puppet() = default;

void Puppet::Describe(TypeBuilder<Puppet>& t) {
    t.Field("bodyParts", &Puppet::bodyParts);
    t.Field("mode", &Puppet::mode_);
    t.Field("totalMass", &Puppet::totalMass).Range(0.1, 1000);
    t.Field("swingLimit", &Puppet::swingLimit).Range(0, 180);
    t.Field("twistLimit", &Puppet::twistLimit).Range(0, 180);
}

// The flag and the group come before Apply, which returns early without the flag and claims the
// parts under that group.
void Puppet::Awake() {
    setUp_ = true;
    group_ = gameObject().world().GetSystem<PhysicsSystem>().impl().NewGroup(transform());
    FindParts();
    Apply();
}

void Puppet::Start() {
    if (parts_.empty()) RefreshParts();
}

// Compares how many joints could exist with how many are still in Bullet's world, and rebuilds
// them all on a difference. In a chain of three parts, two joints are possible; while the middle
// part is out, none is, and once it returns 2 against 0 triggers the rebuild.
void Puppet::Update() {
    // A part that left the world (its object switched off, say) took its joints along; join it again once back.
    if (!DrivesBones()) return;
    auto& physics = gameObject().world().GetSystem<PhysicsSystem>().impl();
    size_t joinable = 0;
    for (int i = 0; i < partCount(); ++i) {
        const Collider* child = part(i);
        const Collider* parent = part(parentPart_[static_cast<size_t>(i)]);
        if (child && parent && physics.BodyOf(*child) && physics.BodyOf(*parent)) ++joinable;
    }
    size_t joined = 0;
    for (const auto& joint : joints_) joined += joint->InWorld() ? 1 : 0;
    if (joined != joinable) RebuildJoints();
}

// Joints go first because they refer to the parts' bodies, and the group is dropped only after the
// parts claimed under it are released. Clearing the flag turns later calls to Apply and
// RefreshParts into no-ops.
void Puppet::OnDestroy() {
    DropJoints();
    ReleaseParts();
    if (auto* system = gameObject().world().FindSystem<PhysicsSystem>()) system->impl().DropGroup(group_);
    setUp_ = false;
}

// The range check lets callers pass the -1 of a root part straight from parentPart_ and get null.
Collider* Puppet::part(int index) const {
    if (index < 0 || index >= partCount()) return nullptr;
    return parts_[static_cast<size_t>(index)].Get();
}

void Puppet::SetMode(Mode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    Apply();
}

// Sets state and mode together before a single Apply, so a disabled puppet goes straight to
// simulated parts without a living step in between.
void Puppet::Kill() {
    if (state_ == State::Dead) return;
    state_ = State::Dead;
    mode_ = Mode::Active;
    Apply();
}

void Puppet::SetAlive() {
    if (state_ == State::Alive) return;
    state_ = State::Alive;
    Apply();
}

// The old parts must be released before FindParts overwrites the list that names them.
void Puppet::RefreshParts() {
    if (!setUp_) return;
    DropJoints();
    ReleaseParts();
    FindParts();
    Apply();
}

// Fills parts_, parentPart_ and masses_ as parallel arrays: one index means the same part in all
// three.
void Puppet::FindParts() {
    std::vector<Collider*> found;
    if (!bodyParts.empty()) {
        for (const auto& ref : bodyParts)
            if (Collider* c = ref.Get(); c && std::find(found.begin(), found.end(), c) == found.end())
                found.push_back(c);
    } else {
        for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true))
            if (c->gameObject().CompareTag("Ragdoll")) found.push_back(c);
    }
    // Sorting by depth puts each ancestor at a lower index than its descendants, which the parent
    // search below relies on. Parts of equal depth keep the order they were found in.
    std::stable_sort(found.begin(), found.end(), [](const Collider* a, const Collider* b) {
        return DepthOf(a->transform()) < DepthOf(b->transform());
    });

    parts_.assign(found.begin(), found.end());
    parentPart_.assign(found.size(), -1);
    masses_.assign(found.size(), kMinPartMass);
    float volume = 0;
    for (Collider* c : found) volume += physics_detail::PhysicsWorld::Volume(*c);
    for (size_t i = 0; i < found.size(); ++i) {
        // The nearest part strictly above this part's object.
        for (const Transform* t = found[i]->transform().parent(); t && parentPart_[i] < 0; t = t->parent())
            for (size_t j = 0; j < i; ++j)
                if (&found[j]->transform() == t) {
                    parentPart_[i] = static_cast<int>(j);
                    break;
                }
        // With 70 kg in total, a part holding a tenth of the volume gets 7 kg. One whose share
        // comes to 0.05 kg is raised to 0.1, so the masses can add up to more than totalMass. If
        // the total volume is zero, each part gets the minimum.
        const float share = volume > 0 ? physics_detail::PhysicsWorld::Volume(*found[i]) / volume : 0;
        masses_[i] = std::max(totalMass * share, kMinPartMass);
    }
}

// Brings bones, claims and joints in line with state and mode. Poses are held or restored only
// when DrivesBones changes, so repeated calls while dead don't overwrite the held animation pose
// with a fallen one.
void Puppet::Apply() {
    if (!setUp_) return;
    auto& physics = gameObject().world().GetSystem<PhysicsSystem>().impl();
    const bool dead = state_ == State::Dead;
    const bool suppressed = mode_ == Mode::Disabled;
    // Before the bodies change: living parts start from the handed-back bones, dying ones from the held pose.
    if (DrivesBones() && !drivingBones_) HoldPoses();
    if (!DrivesBones() && drivingBones_) RestorePoses();
    drivingBones_ = DrivesBones();
    // The joints refer to the bodies as they are now, so they go before Claim changes those, and
    // new ones are made only after every part has been claimed.
    DropJoints();
    for (int i = 0; i < partCount(); ++i)
        if (Collider* c = part(i)) physics.Claim(*c, group_, dead, masses_[static_cast<size_t>(i)], suppressed);
    if (dead && !suppressed) RebuildJoints();
}

void Puppet::RebuildJoints() {
    DropJoints();
    auto& physics = gameObject().world().GetSystem<PhysicsSystem>().impl();
    // The joint turns freely only if both limits are zero or less. A single zero is raised to 1
    // degree below, so swing 0 with twist 30 gives a nearly stiff swing.
    const bool free = swingLimit <= 0 && twistLimit <= 0;
    const float swing = std::clamp(swingLimit, 1.0f, 180.0f) * kDeg2Rad;
    const float twist = std::clamp(twistLimit, 1.0f, 180.0f) * kDeg2Rad;
    for (int i = 0; i < partCount(); ++i) {
        const int p = parentPart_[static_cast<size_t>(i)];
        Collider* child = part(i);
        Collider* parent = part(p);
        if (!child || !parent) continue;
        btRigidBody* a = physics.BodyOf(*parent);
        btRigidBody* b = physics.BodyOf(*child);
        if (!a || !b) continue;
        // The joint sits at the child's bone origin; its twist axis runs down the child part.
        const btVector3 pivot = ToBt(child->transform().position());
        btVector3 along = b->getWorldTransform().getOrigin() - pivot;
        // When the body's centre lies within 0.1 mm of the bone origin there is no usable
        // direction to normalize, so the body's own y axis stands in.
        if (along.length2() < 1e-8f) along = quatRotate(b->getWorldTransform().getRotation(), btVector3(0, 1, 0));
        along.normalize();
        // Bullet's cone-twist joint twists about the x axis of its frame, so the frame turns x
        // onto the direction of the part.
        const btTransform frame(shortestArcQuat(btVector3(1, 0, 0), along), pivot);
        // One world frame is expressed in the space of both bodies, so the joint starts unstrained
        // and its limits count from the current pose.
        const btTransform inA = a->getWorldTransform().inverse() * frame;
        const btTransform inB = b->getWorldTransform().inverse() * frame;
        auto joint = std::make_unique<Joint>();
        if (free) {
            joint->constraint = std::make_unique<btPoint2PointConstraint>(*a, *b, inA.getOrigin(), inB.getOrigin());
        } else {
            auto cone = std::make_unique<btConeTwistConstraint>(*a, *b, inA, inB);
            // The same limit for both swing directions makes the cone round.
            cone->setLimit(swing, swing, twist);
            joint->constraint = std::move(cone);
        }
        physics.dynamics().addConstraint(joint->constraint.get(), true);  // joined parts never collide anyway
        joint->world = &physics.dynamics();
        joints_.push_back(std::move(joint));
    }
}

// Destroying each Joint also removes its constraint from Bullet's world.
void Puppet::DropJoints() { joints_.clear(); }

// Local poses are kept, so the bones come back relative to their parents even if the model has
// moved meanwhile. Scale is not recorded.
void Puppet::HoldPoses() {
    heldPoses_.clear();
    for (int i = 0; i < partCount(); ++i)
        if (Collider* c = part(i)) {
            Transform& bone = c->transform();
            heldPoses_.push_back({&bone, bone.localPosition(), bone.localRotation()});
        }
}

// A bone destroyed since the poses were held is skipped. The list is emptied afterwards, so a pose
// is handed back once.
void Puppet::RestorePoses() {
    for (const HeldPose& held : heldPoses_)
        if (Transform* bone = held.bone.Get()) {
            bone->SetLocalPosition(held.localPosition);
            bone->SetLocalRotation(held.localRotation);
        }
    heldPoses_.clear();
}

// Leaves parts_ as it is; RefreshParts fills it anew afterwards.
void Puppet::ReleaseParts() {
    auto* system = gameObject().world().FindSystem<PhysicsSystem>();
    if (!system) return;
    for (int i = 0; i < partCount(); ++i)
        if (Collider* c = part(i)) system->impl().Release(*c);
}

}  // namespace platform
