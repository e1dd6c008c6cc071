// The Bullet world behind PhysicsSystem: bodies entering and leaving, the per-step sync with transforms, and
// contact begins found in the dispatcher's manifolds.
//
// Every body is in Bullet's world from Enter to Leave, and its broad phase finds every pair the collision filter
// lets through, as it always has: the order of the contact manifolds, and so the order of the contact begins
// of one step, comes from that (see PhysicsSystem.h). But only a pair with a free body (a blade) or a simulated
// one has anyone to answer its contacts; every other pair (a living puppet's parts against the floor or the other
// puppet's) gets an algorithm that holds a manifold exactly when Bullet's own would and tests nothing. And while
// nothing is simulated (both fighters alive), a lean step runs Bullet's collision detection alone, no dynamics.
#include "platform/physics/detail/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

namespace platform::physics_detail {
namespace {

struct WorldPose {
    Vector3 point;        // the local point carried to world space
    Quaternion rotation;  // world rotation of the transform
    Vector3 scale;        // world scale, ignoring skew
};

// One walk up the hierarchy instead of three (position, rotation and scale each walk it).
WorldPose Walk(const Transform& transform, Vector3 local) {
    WorldPose pose{local, Quaternion::Identity(), Vector3::One()};
    for (const Transform* t = &transform; t; t = t->parent()) {
        pose.point = t->localRotation() * Vector3::Scale(t->localScale(), pose.point) + t->localPosition();
        pose.rotation = t->localRotation() * pose.rotation;
        pose.scale = Vector3::Scale(t->localScale(), pose.scale);
    }
    return pose;
}

constexpr float kMinExtent = 0.001f;       // metres; degenerate shapes are grown to this
constexpr float kMaxCarriedSpeed = 10.0f;  // m/s a body keeps when it turns dynamic (kinematic teleports spike)
constexpr float kMaxCarriedSpin = 20.0f;   // rad/s, likewise
constexpr float kPuppetDrag = 0.05f;       // damping of dead ragdoll parts, so they settle
constexpr float kPuppetAngularDrag = 0.6f;

ScaledShape Scaled(const ColliderShape& s, Vector3 scale) {
    const float ax = std::fabs(scale.x), ay = std::fabs(scale.y), az = std::fabs(scale.z);
    ScaledShape out;
    out.kind = s.kind;
    switch (s.kind) {
        case ColliderShape::Kind::Sphere:
            out.a = std::max(s.radius * std::max({ax, ay, az}), kMinExtent);
            break;
        case ColliderShape::Kind::Capsule: {
            const int axis = std::clamp(s.direction, 0, 2);
            const float along = axis == 0 ? ax : axis == 1 ? ay : az;
            const float across = axis == 0 ? std::max(ay, az) : axis == 1 ? std::max(ax, az) : std::max(ax, ay);
            out.a = std::max(s.radius * across, kMinExtent);
            out.b = std::max(s.height * along - 2 * out.a, 0.0f);  // Bullet's height leaves the caps out
            out.c = static_cast<float>(axis);
            break;
        }
        case ColliderShape::Kind::Box:
            out.a = std::max(s.size.x * ax * 0.5f, kMinExtent);
            out.b = std::max(s.size.y * ay * 0.5f, kMinExtent);
            out.c = std::max(s.size.z * az * 0.5f, kMinExtent);
            break;
    }
    return out;
}

std::unique_ptr<btCollisionShape> MakeShape(const ScaledShape& s) {
    switch (s.kind) {
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(s.a);
        case ColliderShape::Kind::Capsule:
            if (s.c == 0) return std::make_unique<btCapsuleShapeX>(s.a, s.b);
            if (s.c == 2) return std::make_unique<btCapsuleShapeZ>(s.a, s.b);
            return std::make_unique<btCapsuleShape>(s.a, s.b);
        case ColliderShape::Kind::Box:
            return std::make_unique<btBoxShape>(btVector3(s.a, s.b, s.c));
    }
    return nullptr;
}

float VolumeOf(const ScaledShape& s) {
    switch (s.kind) {
        case ColliderShape::Kind::Sphere:
            return 4.0f / 3.0f * kPi * s.a * s.a * s.a;
        case ColliderShape::Kind::Capsule:
            return kPi * s.a * s.a * s.b + 4.0f / 3.0f * kPi * s.a * s.a * s.a;
        case ColliderShape::Kind::Box:
            return 8.0f * s.a * s.b * s.c;
    }
    return 0;
}

int DepthOf(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

btVector3 Clamped(btVector3 v, float limit) {
    const float length = v.length();
    return length > limit ? v * (limit / length) : v;
}

Body* BodyOfObject(const btCollisionObject* object) { return static_cast<Body*>(object->getUserPointer()); }

// The algorithm of a pair nobody answers. Bullet's algorithms for our shapes (sphere, capsule, box) take their
// manifold from the dispatcher the first time the pair is processed, in the constructor or at the start of the
// first processCollision of the same near callback, and give it back when they are freed. This one does the same
// and never adds a contact point, so the dispatcher's manifold list grows and shuffles as it would with contacts
// tested, while the manifold itself stays empty.
class UntestedPair final : public btCollisionAlgorithm {
public:
    UntestedPair(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObject* a,
                 const btCollisionObject* b)
        : btCollisionAlgorithm(info), manifold_(m_dispatcher->getNewManifold(a, b)) {}
    ~UntestedPair() override { m_dispatcher->releaseManifold(manifold_); }
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&,
                          btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override { manifolds.push_back(manifold_); }

private:
    btPersistentManifold* manifold_;
};

// Bullet's dispatcher, but the pairs without a free or simulated body get an UntestedPair.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared, ebtDispatcherQueryType type) override {
        const btCollisionObject* objectA = a->getCollisionObject();
        const btCollisionObject* objectB = b->getCollisionObject();
        if (type != BT_CONTACT_POINT_ALGORITHMS || shared ||
            PhysicsWorld::Tested(*BodyOfObject(objectA), *BodyOfObject(objectB)))
            return btCollisionDispatcher::findAlgorithm(a, b, shared, type);
        btCollisionAlgorithmConstructionInfo info;
        info.m_dispatcher1 = this;
        return new (allocateCollisionAlgorithm(sizeof(UntestedPair))) UntestedPair(info, objectA, objectB);
    }
};

}  // namespace

bool PhysicsWorld::Filter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    // The parts of one ragdoll overlap at every joint; testing them would cost most of the step.
    const int groupA = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex();
    const int groupB = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex();
    return groupA == 0 || groupA != groupB;
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    // Bullet's pools default to 4,096 manifolds and pair algorithms, 4 MB for a scene that holds a few dozen
    // pairs; past the pools Bullet allocates one at a time.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<Dispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          configuration_.get());
    dynamics_->setGravity(btVector3(0, -9.81f, 0));
    // Static bodies get their bounds updated when they move; the rest are active and updated by Bullet.
    dynamics_->setForceUpdateAllAabbs(false);
    // Room for two fighters' worth, so that a busy step never grows a list.
    constexpr size_t kRoom = 64;
    for (auto* list : {&touching_, &nowTouching_}) list->reserve(kRoom);
    pending_.reserve(kRoom);
    pendingContacts_.reserve(4 * kRoom);
    receivers_.reserve(16);
    collision_.contacts.reserve(4);
}

PhysicsWorld::~PhysicsWorld() {
    while (!bodies_.empty()) Leave(*bodies_.back()->collider);
}

void PhysicsWorld::Refresh(Collider& collider) {
    Body* body = collider.body_.get();
    const bool wanted = collider.hooked_ && !collider.claim_.suppressed;
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    bool carry = false;
    if (body && body->owner) {
        if (body->kind != BodyKind::Static) {
            const btRigidBody& r = KinematicallySaved(*body);
            linear = r.getLinearVelocity();
            angular = r.getAngularVelocity();
            carry = true;
        }
        Leave(collider);
    }
    if (!wanted) return;
    Enter(collider);
    body = collider.body_.get();
    if (carry && body->kind == BodyKind::Dynamic) {
        body->rigid->setLinearVelocity(Clamped(linear, kMaxCarriedSpeed));
        body->rigid->setAngularVelocity(Clamped(angular, kMaxCarriedSpin));
    }
}

void PhysicsWorld::RefreshBelow(GameObject& root) {
    for (Collider* c : root.GetComponentsInChildren<Collider>(true))
        if (c->hooked_ || c->inPhysicsWorld()) Refresh(*c);
}

void PhysicsWorld::Claim(Collider& collider, uint32_t group, bool dynamic, float mass, bool suppressed) {
    const Collider::Claim claim{group, dynamic, mass, suppressed};
    const Collider::Claim& old = collider.claim_;
    if (old.group == claim.group && old.dynamic == claim.dynamic && old.mass == claim.mass &&
        old.suppressed == claim.suppressed)
        return;
    collider.claim_ = claim;
    Refresh(collider);
}

void PhysicsWorld::Release(Collider& collider) {
    if (collider.claim_.group == 0) return;
    collider.claim_ = {};
    Refresh(collider);
}

const Body* PhysicsWorld::FindBody(const Collider& collider) const {
    const Body* body = collider.body_.get();
    return body && body->owner == this ? body : nullptr;
}

btRigidBody* PhysicsWorld::BodyOf(const Collider& collider) const {
    const Body* body = FindBody(collider);
    return body ? body->rigid.get() : nullptr;
}

float PhysicsWorld::Volume(const Collider& collider) {
    const ColliderShape shape = collider.shape();
    return VolumeOf(Scaled(shape, collider.transform().lossyScale()));
}

int PhysicsWorld::PairCount() const {
    const btBroadphasePairArray& pairs = broadphase_->getOverlappingPairCache()->getOverlappingPairArray();
    int tested = 0;
    for (int i = 0; i < pairs.size(); ++i) {
        const Body& a = *BodyOfObject(static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject));
        const Body& b = *BodyOfObject(static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
        if (Tested(a, b)) ++tested;
    }
    return tested;
}

bool PhysicsWorld::AreTouching(const Collider& a, const Collider& b) const {
    const Body* ba = FindBody(a);
    const Body* bb = FindBody(b);
    if (!ba || !bb) return false;
    return std::binary_search(touching_.begin(), touching_.end(), PairKey(ba->serial, bb->serial));
}

void PhysicsWorld::Resolve(const Collider& collider, BodyKind& kind, const Rigidbody*& rigidbody) const {
    rigidbody = nullptr;
    if (collider.claim_.group != 0) {
        kind = collider.claim_.dynamic ? BodyKind::Dynamic : BodyKind::Kinematic;
        return;
    }
    for (const Transform* t = &collider.transform(); t && !rigidbody; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            auto* rb = dynamic_cast<const Rigidbody*>(c.get());
            if (rb && rb->enabled() && !rb->IsDestroying()) {
                rigidbody = rb;
                break;
            }
        }
    }
    if (!rigidbody) {
        kind = BodyKind::Static;
    } else if (!rigidbody->isKinematic() && &rigidbody->gameObject() == &collider.gameObject() &&
               rigidbody->DrivenCollider() == &collider) {
        kind = BodyKind::Dynamic;
    } else {
        kind = BodyKind::Kinematic;  // kinematic, or carried along by a Rigidbody above it
    }
}

void PhysicsWorld::BuildShape(Body& body, const ColliderShape& shape, Vector3 worldScale) {
    const ScaledShape scaled = Scaled(shape, worldScale);
    body.scaledCenter = Vector3::Scale(worldScale, shape.center);
    if (body.shape && scaled == body.scaled) return;
    std::unique_ptr<btCollisionShape> old = std::move(body.shape);  // the body may still point at it
    body.shape = MakeShape(scaled);
    body.scaled = scaled;
    if (!body.rigid) return;
    body.rigid->setCollisionShape(body.shape.get());
    if (body.owner) {
        // Cached pair algorithms are specific to the old shape.
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(body.rigid->getBroadphaseHandle(),
                                                                    dispatcher_.get());
        dynamics_->updateSingleAabb(body.rigid.get());
    }
}

void PhysicsWorld::Enter(Collider& collider) {
    if (!collider.body_) {
        collider.body_ = std::make_unique<Body>();
        collider.body_->collider = &collider;
    }
    Body& body = *collider.body_;
    BodyKind kind;
    const Rigidbody* rb;
    Resolve(collider, kind, rb);

    const ColliderShape shape = collider.shape();
    const WorldPose pose = Walk(collider.transform(), shape.center);
    BuildShape(body, shape, pose.scale);

    float mass = 0;
    btVector3 inertia(0, 0, 0);
    if (kind == BodyKind::Dynamic) {
        mass = std::max(collider.claim_.group != 0 ? collider.claim_.mass : rb->mass(), 0.001f);
        body.shape->calculateLocalInertia(mass, inertia);
    }
    if (!body.rigid) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body.shape.get(), inertia);
        body.rigid = std::make_unique<btRigidBody>(info);
    }
    btRigidBody& r = *body.rigid;
    r.setMassProps(mass, inertia);  // sets or clears the static flag by the mass
    int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kind == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    r.setCollisionFlags(flags);
    const btTransform start(ToBt(pose.rotation), ToBt(pose.point));
    r.setCenterOfMassTransform(start);
    r.setInterpolationWorldTransform(start);  // no made-up velocity from wherever the body was before
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    r.clearForces();
    r.setUserPointer(&body);
    r.setUserIndex(static_cast<int>(collider.claim_.group));

    int group = kStaticGroup, mask = kDynamicGroup | kKinematicGroup;
    r.forceActivationState(ACTIVE_TAG);
    if (kind == BodyKind::Dynamic) {
        const bool gravity = collider.claim_.group != 0 || rb->useGravity();
        r.setFlags(gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
        if (!gravity) r.setGravity(btVector3(0, 0, 0));
        if (collider.claim_.group != 0)
            r.setDamping(kPuppetDrag, kPuppetAngularDrag);
        else
            r.setDamping(rb->drag(), rb->angularDrag());
        r.setDeactivationTime(0);
        group = kDynamicGroup;
        mask = kStaticGroup | kDynamicGroup | kKinematicGroup;
        const WorldPose origin = Walk(collider.transform(), Vector3{});
        body.writtenPosition = origin.point;
        body.writtenRotation = origin.rotation;
    } else if (kind == BodyKind::Kinematic) {
        // Kinematic bodies meet each other too: a live weapon and a living fighter's parts are both kinematic.
        r.forceActivationState(DISABLE_DEACTIVATION);
        group = kKinematicGroup;
        mask = kStaticGroup | kDynamicGroup | kKinematicGroup;
    }
    body.kind = kind;  // before Bullet sees the body: its pairs' algorithms depend on it
    body.free = kind == BodyKind::Kinematic && collider.claim_.group == 0;
    dynamics_->addRigidBody(&r, group, mask);

    body.owner = this;
    body.serial = nextSerial_++;
    body.depth = DepthOf(collider.transform());
    body.listIndex = static_cast<int>(bodies_.size());
    bodies_.push_back(&body);
    if (kind == BodyKind::Dynamic) {
        dynamic_.push_back(&body);
        dynamicSorted_ = false;
    }
    body.lastScale = {};  // the first step checks the shape against the step's own pose
    body.enteredAt = steps_;
    // A body whose object the pose tree already holds (a blade switched off and on) keeps its node.
    const bool known = posesValid_ && posesHierarchy_ == world_.hierarchyVersion() && body.poseNode >= 0 &&
                       body.poseNode < static_cast<int>(poses_.size()) &&
                       poses_[static_cast<size_t>(body.poseNode)].transform == &collider.transform();
    if (!known) posesValid_ = false;
}

void PhysicsWorld::Leave(Collider& collider) {
    Body& body = *collider.body_;
    if (!body.owner) return;
    btRigidBody& r = *body.rigid;
    // A joint must never outlive one of its bodies in the world.
    while (r.getNumConstraintRefs() > 0) dynamics_->removeConstraint(r.getConstraintRef(0));
    dynamics_->removeRigidBody(&r);
    Body* last = bodies_.back();
    bodies_[static_cast<size_t>(body.listIndex)] = last;
    last->listIndex = body.listIndex;
    bodies_.pop_back();
    if (body.kind == BodyKind::Dynamic) std::erase(dynamic_, &body);
    body.owner = nullptr;
    body.listIndex = -1;
}

const btRigidBody& PhysicsWorld::KinematicallySaved(Body& body) {
    btRigidBody& r = *body.rigid;
    // Bodies that entered after the lean step were not in it: they have the zero velocity of their entry.
    if (body.kind == BodyKind::Kinematic && deferredSave_ >= 0 && body.enteredAt < deferredSave_ &&
        body.savedAt != deferredSave_) {
        r.saveKinematicState(deferredStep_);  // what Bullet's step does: the velocity, then this pose as the last
        body.savedAt = deferredSave_;
    }
    return r;
}

void PhysicsWorld::SaveDeferred() {
    for (Body* body : bodies_) KinematicallySaved(*body);
    deferredSave_ = -1;
}

int PhysicsWorld::PoseNodeOf(const Transform& transform) {
    for (size_t i = poses_.size(); i-- > 0;)
        if (poses_[i].transform == &transform) return static_cast<int>(i);
    const int parent = transform.parent() ? PoseNodeOf(*transform.parent()) : -1;
    PoseNode node{};
    node.transform = &transform;
    node.parent = parent;
    poses_.push_back(node);
    return static_cast<int>(poses_.size()) - 1;
}

void PhysicsWorld::UpdatePoses() {
    if (!posesValid_ || posesHierarchy_ != world_.hierarchyVersion()) {
        poses_.clear();
        for (Body* body : bodies_) body->poseNode = PoseNodeOf(body->collider->transform());
        posesValid_ = true;
        posesHierarchy_ = world_.hierarchyVersion();
    }
    // Parents come before their children, so one pass from the roots down gives every world pose.
    for (PoseNode& node : poses_) {
        const Transform& t = *node.transform;
        if (node.parent < 0) {
            node.position = t.localPosition();
            node.rotation = t.localRotation();
            node.scale = t.localScale();
            node.skewed = false;
            continue;
        }
        const PoseNode& up = poses_[static_cast<size_t>(node.parent)];
        node.rotation = up.rotation * t.localRotation();
        node.scale = Vector3::Scale(up.scale, t.localScale());
        // Under an evenly scaled parent a placement stays a rotation and a scale; below an uneven scale it is
        // skewed, and only the walk up the hierarchy carries its points exactly.
        node.skewed = up.skewed || up.scale.x != up.scale.y || up.scale.y != up.scale.z;
        node.position = node.skewed ? Walk(t, Vector3{}).point
                                    : up.position + up.rotation * Vector3::Scale(up.scale, t.localPosition());
    }
}

Vector3 PhysicsWorld::PointOf(const PoseNode& node, Vector3 local) const {
    if (node.skewed) return Walk(*node.transform, local).point;
    return node.position + node.rotation * Vector3::Scale(node.scale, local);
}

void PhysicsWorld::SyncFromTransform(Body& body) {
    Collider& collider = *body.collider;
    btRigidBody& r = *body.rigid;
    const PoseNode& node = poses_[static_cast<size_t>(body.poseNode)];
    if (body.kind == BodyKind::Dynamic) {
        // A dead ragdoll owns its bones: whatever else wrote them this frame (an animator, root motion), the
        // bodies win. Any other dynamic body moved by hand since the last write-back is teleported there.
        if (collider.claim_.group != 0) return;
        if (Vector3::Distance(node.position, body.writtenPosition) < 1e-4f &&
            std::fabs(Quaternion::Dot(node.rotation, body.writtenRotation)) > 1 - 1e-6f)
            return;
        const Vector3 centre = node.position + node.rotation * body.scaledCenter;
        r.setCenterOfMassTransform(btTransform(ToBt(node.rotation), ToBt(centre)));
        r.activate(true);
        body.writtenPosition = node.position;
        body.writtenRotation = node.rotation;
        return;
    }
    const ColliderShape shape = collider.shape();
    // Most steps change neither the collider's fields nor its scale.
    if (!(shape == body.lastShape) || !(node.scale == body.lastScale)) {
        BuildShape(body, shape, node.scale);
        body.lastShape = shape;
        body.lastScale = node.scale;
    }
    const Vector3 centre = node.skewed ? PointOf(node, shape.center)
                                       : node.position + node.rotation * Vector3::Scale(node.scale, shape.center);
    const btTransform t(ToBt(node.rotation), ToBt(centre));
    if (body.kind == BodyKind::Kinematic) {
        // The pose the last step saved is the last pose; Bullet's step derives the velocity from the two.
        if (savedLastStep_) r.setInterpolationWorldTransform(r.getWorldTransform());
        r.setWorldTransform(t);
        return;
    }
    const btTransform& current = r.getWorldTransform();
    if (current.getOrigin() == t.getOrigin() && current.getRotation() == t.getRotation()) return;
    r.setWorldTransform(t);
    r.setInterpolationWorldTransform(t);
    dynamics_->updateSingleAabb(&r);
}

void PhysicsWorld::WriteToTransform(Body& body) {
    btRigidBody& r = *body.rigid;
    // Asleep, a plain body has not moved; a ragdoll part is written anyway, over anything that wrote its bone.
    if (!r.isActive() && body.collider->claim_.group == 0) return;
    const btTransform& t = r.getWorldTransform();
    const Quaternion rotation = FromBt(t.getRotation()).Normalized();
    const Vector3 position = FromBt(t.getOrigin()) - rotation * body.scaledCenter;
    Transform& transform = body.collider->transform();
    transform.SetPositionAndRotation(position, rotation);
    // Read back what the hierarchy holds now, so rounding never looks like a move by hand.
    const WorldPose written = Walk(transform, Vector3{});
    body.writtenPosition = written.point;
    body.writtenRotation = written.rotation;
}

void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    // Bullet's step does nothing at all for a step this short, not even the kinematic save.
    const bool saves = !btFuzzyZero(dt);
    if (!saves && deferredSave_ >= 0) SaveDeferred();
    ++steps_;
    UpdatePoses();
    for (Body* body : bodies_) SyncFromTransform(*body);
    savedLastStep_ = saves;
    if (!dynamic_.empty()) {
        dynamics_->stepSimulation(dt, 0);  // one step of exactly dt
        deferredSave_ = -1;
        if (!dynamicSorted_) {
            std::stable_sort(dynamic_.begin(), dynamic_.end(),
                             [](const Body* a, const Body* b) { return a->depth < b->depth; });
            dynamicSorted_ = true;
        }
        // Parents first: writing a child's world pose before its parent moves would be undone by the parent.
        for (Body* body : dynamic_) WriteToTransform(*body);
    } else if (saves) {
        DetectContacts(dt);
        deferredSave_ = steps_;
        deferredStep_ = dt;
    }
    GatherContacts();
    DeliverContacts();
}

void PhysicsWorld::DetectContacts(float dt) {
    // With nothing simulated, the rest of Bullet's step changes nothing: no body is integrated, no contact has
    // a response, and no island wakes or sleeps (kinematic bodies never sleep, static ones never wake).
    btDispatcherInfo& info = dynamics_->getDispatchInfo();
    info.m_timeStep = dt;
    info.m_stepCount = 0;
    dynamics_->performDiscreteCollisionDetection();
}

void PhysicsWorld::GatherContacts() {
    nowTouching_.clear();
    pending_.clear();
    pendingContacts_.clear();
    // In the order of the dispatcher's manifolds; the untested pairs' are always empty.
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        Body* a = BodyOfObject(m->getBody0());
        Body* b = BodyOfObject(m->getBody1());
        bool touching = false;
        for (int k = 0; k < count && !touching; ++k) touching = m->getContactPoint(k).getDistance() <= kTouchSlop;
        const uint64_t key = PairKey(a->serial, b->serial);
        // A pair keeps touching while its manifold holds points, so a resting contact that hovers at the slop
        // does not begin again and again.
        const bool was = std::binary_search(touching_.begin(), touching_.end(), key);
        if (!touching && !was) continue;
        nowTouching_.push_back(key);
        if (was) continue;
        Pending event{
            a->collider, b->collider, a->serial, b->serial, static_cast<uint32_t>(pendingContacts_.size()), 0};
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (p.getDistance() > kTouchSlop) continue;
            pendingContacts_.push_back(
                {FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f), FromBt(p.m_normalWorldOnB)});
            ++event.contactCount;
        }
        pending_.push_back(event);
    }
    std::sort(nowTouching_.begin(), nowTouching_.end());
    std::swap(touching_, nowTouching_);
}

bool PhysicsWorld::StillIn(const Collider* collider, uint32_t serial) const {
    const Body* body = collider->body_.get();
    return body && body->owner == this && body->serial == serial;
}

void PhysicsWorld::DeliverContacts() {
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Pending event = pending_[i];
        if (!StillIn(event.a, event.serialA) || !StillIn(event.b, event.serialB)) continue;
        Deliver(*event.a, *event.b, event, 1.0f);
        Deliver(*event.b, *event.a, event, -1.0f);
    }
}

void PhysicsWorld::Deliver(Collider& self, Collider& other, const Pending& event, float normalSign) {
    collision_.transform = &other.transform();
    collision_.gameObject = &other.gameObject();
    collision_.collider = &other;
    collision_.contacts.clear();
    for (uint32_t k = 0; k < event.contactCount; ++k) {
        const ContactPoint& c = pendingContacts_[event.firstContact + k];
        collision_.contacts.push_back({c.point, c.normal * normalSign});
    }
    // Callbacks may add components or switch colliders; work from a copy of the list.
    receivers_.clear();
    for (const auto& c : self.gameObject().components()) receivers_.push_back(c.get());
    for (Component* c : receivers_) {
        if (c->IsDestroying()) continue;
        world_.Guard("OnCollisionEnter", c, [&] { c->OnCollisionEnter(collision_); });
    }
}

}  // namespace platform::physics_detail
