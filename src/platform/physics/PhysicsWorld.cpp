// The Bullet world behind PhysicsSystem: bodies entering and leaving, the per-step sync with transforms, the
// pairs the engine tests itself, and the contact begins of a step, gathered from the pairs' manifolds.
//
// Only a pair with a simulated body needs Bullet's world: its broad phase, solver and integration. A pair of two
// unsimulated bodies only needs the narrow phase, and only when one of them is free (a blade): nothing else could
// answer its contacts. So while nothing is simulated (both fighters alive) the bodies stay out of Bullet's world
// and the step tests the free bodies' pairs alone; the first dynamic body puts every body in, and the step after
// the last one left takes them out again. The free bodies' pairs are tested the same way in both cases, with
// Bullet's own algorithms and persistent manifolds, so a simulated body elsewhere changes none of their contacts.
//
// Without Bullet's world, a step works out the world pose of a body, and hands it to the Bullet body, only when
// a free body is tested against it (no blade live: none at all). It copies every object's local placement
// instead, for the last two steps: a kinematic body that turns dynamic (a puppet killed) keeps the velocity
// between its last two poses, which come from those copies exactly as they would have from the step itself.
#include "platform/physics/detail/PhysicsWorld.h"

#include <LinearMath/btTransformUtil.h>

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

}  // namespace

bool PhysicsWorld::CanMeet(const Body& a, const Body& b) {
    if (!a.free && !b.free && a.kind != BodyKind::Dynamic && b.kind != BodyKind::Dynamic) return false;
    // The parts of one ragdoll overlap at every joint, and the blade in its hand lies in its forearm.
    if (a.puppet != 0 && a.puppet == b.puppet) return false;
    if (a.free && a.carrier != 0 && a.carrier == b.puppet) return false;
    if (b.free && b.carrier != 0 && b.carrier == a.puppet) return false;
    return true;
}

bool PhysicsWorld::Filter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    const Body& bodyA = *BodyOfObject(static_cast<const btCollisionObject*>(a->m_clientObject));
    const Body& bodyB = *BodyOfObject(static_cast<const btCollisionObject*>(b->m_clientObject));
    // Pairs without a simulated body are the engine's own (TestQueryPairs), or never tested at all.
    if (bodyA.kind != BodyKind::Dynamic && bodyB.kind != BodyKind::Dynamic) return false;
    return CanMeet(bodyA, bodyB);
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    // Bullet's pools default to 4,096 manifolds and pair algorithms, 4 MB for a scene that holds a few dozen
    // pairs; past the pools Bullet allocates one at a time.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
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
    queryPairs_.reserve(kRoom);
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
        if (body->kind == BodyKind::Kinematic) {
            KinematicVelocity(*body, linear, angular);
            carry = true;
        } else if (body->kind == BodyKind::Dynamic) {
            linear = body->rigid->getLinearVelocity();
            angular = body->rigid->getAngularVelocity();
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

uint32_t PhysicsWorld::NewGroup(const Transform& root) {
    const uint32_t group = nextGroup_++;
    groupRoots_.push_back({group, &root});
    carriersValid_ = false;
    return group;
}

void PhysicsWorld::DropGroup(uint32_t group) {
    std::erase_if(groupRoots_, [&](const GroupRoot& g) { return g.group == group; });
    carriersValid_ = false;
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
    int pairs = static_cast<int>(queryPairs_.size());
    if (simulating_) pairs += broadphase_->getOverlappingPairCache()->getNumOverlappingPairs();
    return pairs;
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

uint32_t PhysicsWorld::CarrierOf(const Collider& collider) const {
    if (groupRoots_.empty()) return 0;
    for (const Transform* t = collider.transform().parent(); t; t = t->parent())
        for (const GroupRoot& g : groupRoots_)
            if (g.root == t) return g.group;
    return 0;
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
    // Cached pair algorithms are specific to the old shape.
    if (body.owner)
        for (QueryPair& pair : queryPairs_)
            if (pair.a == &body || pair.b == &body) FreeAlgorithm(pair);
    if (body.inBullet) {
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
    body.entryPose = start;
    r.setCenterOfMassTransform(start);
    r.setInterpolationWorldTransform(start);  // no made-up velocity from wherever the body was before
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    r.clearForces();
    r.setUserPointer(&body);

    body.group = kStaticGroup;
    body.mask = kDynamicGroup | kKinematicGroup;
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
        body.group = kDynamicGroup;
        body.mask = kStaticGroup | kDynamicGroup | kKinematicGroup;
        const WorldPose origin = Walk(collider.transform(), Vector3{});
        body.writtenPosition = origin.point;
        body.writtenRotation = origin.rotation;
    } else if (kind == BodyKind::Kinematic) {
        // Kinematic bodies meet each other too: a live weapon and a living fighter's parts are both kinematic.
        r.forceActivationState(DISABLE_DEACTIVATION);
        body.group = kKinematicGroup;
        body.mask = kStaticGroup | kDynamicGroup | kKinematicGroup;
    }
    body.kind = kind;  // before Bullet sees the body: its pairs depend on it
    body.free = kind == BodyKind::Kinematic && collider.claim_.group == 0;
    body.puppet = collider.claim_.group;
    body.carrier = body.free ? CarrierOf(collider) : 0;
    body.order = collider.creationOrder();
    if (kind == BodyKind::Dynamic && !simulating_) BeginSimulating();
    if (simulating_) AddToBullet(body);

    body.owner = this;
    body.serial = nextSerial_++;
    body.depth = DepthOf(collider.transform());
    body.listIndex = static_cast<int>(bodies_.size());
    bodies_.push_back(&body);
    if (kind == BodyKind::Dynamic) {
        dynamic_.push_back(&body);
        dynamicSorted_ = false;
    }
    if (body.free) free_.push_back(&body);
    body.lastScale = {};  // the first step checks the shape against the step's own pose
    body.enteredAt = steps_;
    body.syncedAt = -1;
    body.reachStep = -1;
    // A body whose object the pose tree already holds (a blade switched off and on) keeps its node.
    const bool known = posesValid_ && posesHierarchy_ == world_.hierarchyVersion() && body.poseNode >= 0 &&
                       body.poseNode < static_cast<int>(poses_.size()) &&
                       poses_[static_cast<size_t>(body.poseNode)].transform == &collider.transform();
    if (!known) posesValid_ = false;
}

void PhysicsWorld::Leave(Collider& collider) {
    Body& body = *collider.body_;
    if (!body.owner) return;
    RemoveFromBullet(body);
    DropQueryPairs(body);
    Body* last = bodies_.back();
    bodies_[static_cast<size_t>(body.listIndex)] = last;
    last->listIndex = body.listIndex;
    bodies_.pop_back();
    if (body.kind == BodyKind::Dynamic) std::erase(dynamic_, &body);
    if (body.free) std::erase(free_, &body);
    body.owner = nullptr;
    body.listIndex = -1;
}

void PhysicsWorld::AddToBullet(Body& body) {
    dynamics_->addRigidBody(body.rigid.get(), body.group, body.mask);
    body.inBullet = true;
}

void PhysicsWorld::RemoveFromBullet(Body& body) {
    if (!body.inBullet) return;
    btRigidBody& r = *body.rigid;
    // A joint must never outlive one of its bodies in the world.
    while (r.getNumConstraintRefs() > 0) dynamics_->removeConstraint(r.getConstraintRef(0));
    dynamics_->removeRigidBody(&r);
    body.inBullet = false;
}

void PhysicsWorld::BeginSimulating() {
    simulating_ = true;
    for (Body* body : bodies_) {
        // The bodies that nothing tested at the last step take its pose now, as if they had all along.
        if (body->enteredAt < steps_) Synced(*body);
        if (body->kind == BodyKind::Kinematic) {
            // Bullet's own step leaves a kinematic body with the velocity of its last move and its previous
            // pose equal to the current one; the bodies that lead the way into a collision need both.
            btVector3 linear, angular;
            KinematicVelocity(*body, linear, angular);
            body->rigid->setLinearVelocity(linear);
            body->rigid->setAngularVelocity(angular);
            body->rigid->setInterpolationWorldTransform(body->rigid->getWorldTransform());
        }
        AddToBullet(*body);
    }
}

void PhysicsWorld::EndSimulating() {
    simulating_ = false;
    for (Body* body : bodies_) RemoveFromBullet(*body);
}

void PhysicsWorld::KinematicVelocity(Body& body, btVector3& linear, btVector3& angular) {
    if (body.inBullet) {
        linear = body.rigid->getLinearVelocity();  // what Bullet's step derived
        angular = body.rigid->getAngularVelocity();
        return;
    }
    if (body.enteredAt >= steps_ || lastStep_ <= 0) {
        linear = angular = btVector3(0, 0, 0);  // no step since it entered
        return;
    }
    // Out of Bullet's world: the velocity Bullet's step would have derived from its last two poses, the one of
    // the last step and the one before (or where it entered).
    const int64_t before = steps_ - 1;
    const btTransform from = body.enteredAt == before   ? body.entryPose
                             : body.stashedAt == before ? body.stash
                                                        : BodyPoseAt(body, before);
    btTransformUtil::calculateVelocity(from, BodyPoseAt(body, steps_), lastStep_, linear, angular);
}

int PhysicsWorld::PoseNodeOf(const Transform& transform) {
    for (size_t i = poses_.size(); i-- > 0;)
        if (poses_[i].transform == &transform) return static_cast<int>(i);
    const int parent = transform.parent() ? PoseNodeOf(*transform.parent()) : -1;
    PoseNode node{};
    node.transform = &transform;
    node.parent = parent;
    node.takenAt[0] = node.takenAt[1] = node.posedAt[0] = node.posedAt[1] = -1;
    poses_.push_back(node);
    return static_cast<int>(poses_.size()) - 1;
}

void PhysicsWorld::TakePoses() {
    if (!posesValid_ || posesHierarchy_ != world_.hierarchyVersion()) {
        // The kinematic bodies' poses of the last step, for their velocity, before the tree they live in goes.
        const int64_t last = steps_ - 1;
        for (Body* body : bodies_) {
            const auto node = static_cast<size_t>(body->poseNode);
            if (body->kind == BodyKind::Kinematic && body->enteredAt < last && node < poses_.size() &&
                poses_[node].transform == &body->collider->transform() && poses_[node].takenAt[last & 1] == last) {
                body->stash = BodyPoseAt(*body, last);
                body->stashedAt = last;
            }
        }
        poses_.clear();
        for (Body* body : bodies_) body->poseNode = PoseNodeOf(body->collider->transform());
        posesValid_ = true;
        posesHierarchy_ = world_.hierarchyVersion();
    }
    // Only copies: the world poses follow where something needs them.
    const size_t slot = static_cast<size_t>(steps_ & 1);
    for (PoseNode& node : poses_) {
        const Transform& t = *node.transform;
        node.local[slot] = {t.localPosition(), t.localRotation(), t.localScale()};
        node.takenAt[slot] = steps_;
    }
}

const PhysicsWorld::PoseNode::Pose& PhysicsWorld::PoseAt(int index, int64_t step) {
    const size_t slot = static_cast<size_t>(step & 1);
    PoseNode& node = poses_[static_cast<size_t>(index)];
    PoseNode::Pose& pose = node.pose[slot];
    if (node.posedAt[slot] == step) return pose;
    const PoseNode::Local& local = node.local[slot];
    if (node.parent < 0) {
        pose = {local.position, local.rotation, local.scale, false};
    } else {
        // Parents come before their children; from the root down each pose builds on its parent's.
        const PoseNode::Pose& up = PoseAt(node.parent, step);
        pose.rotation = up.rotation * local.rotation;
        pose.scale = Vector3::Scale(up.scale, local.scale);
        // Under an evenly scaled parent a placement stays a rotation and a scale; below an uneven scale it is
        // skewed, and only the walk up the hierarchy carries its points exactly.
        pose.skewed = up.skewed || up.scale.x != up.scale.y || up.scale.y != up.scale.z;
        pose.position = pose.skewed ? WalkPoint(index, step, Vector3{})
                                    : up.position + up.rotation * Vector3::Scale(up.scale, local.position);
    }
    node.posedAt[slot] = step;
    return pose;
}

Vector3 PhysicsWorld::WalkPoint(int index, int64_t step, Vector3 local) const {
    const size_t slot = static_cast<size_t>(step & 1);
    Vector3 point = local;
    for (int i = index; i >= 0; i = poses_[static_cast<size_t>(i)].parent) {
        const PoseNode::Local& l = poses_[static_cast<size_t>(i)].local[slot];
        point = l.rotation * Vector3::Scale(l.scale, point) + l.position;
    }
    return point;
}

btTransform PhysicsWorld::BodyPoseAt(const Body& body, int64_t step) {
    const PoseNode::Pose& pose = PoseAt(body.poseNode, step);
    const Vector3 center = body.collider->shape().center;
    const Vector3 centre = pose.skewed ? WalkPoint(body.poseNode, step, center)
                                       : pose.position + pose.rotation * Vector3::Scale(pose.scale, center);
    return btTransform(ToBt(pose.rotation), ToBt(centre));
}

void PhysicsWorld::Synced(Body& body) {
    if (body.syncedAt == steps_) return;
    SyncFromTransform(body);
    body.syncedAt = steps_;
}

void PhysicsWorld::SyncFromTransform(Body& body) {
    Collider& collider = *body.collider;
    btRigidBody& r = *body.rigid;
    const PoseNode::Pose& node = PoseAt(body.poseNode, steps_);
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
    const Vector3 centre = node.skewed ? WalkPoint(body.poseNode, steps_, shape.center)
                                       : node.position + node.rotation * Vector3::Scale(node.scale, shape.center);
    const btTransform t(ToBt(node.rotation), ToBt(centre));
    if (body.kind == BodyKind::Kinematic) {
        // The last pose becomes the one before, which Bullet's step derives the velocity from.
        r.setInterpolationWorldTransform(r.getWorldTransform());
        r.setWorldTransform(t);
        return;
    }
    const btTransform& current = r.getWorldTransform();
    if (current.getOrigin() == t.getOrigin() && current.getRotation() == t.getRotation()) return;
    r.setWorldTransform(t);
    r.setInterpolationWorldTransform(t);
    if (body.inBullet) dynamics_->updateSingleAabb(&r);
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
    // Bullet's step does nothing at all for a step this short; neither does this one.
    if (dt <= 0 || btFuzzyZero(dt)) return;
    if (simulating_ && dynamic_.empty()) EndSimulating();
    if (!carriersValid_ || carriersHierarchy_ != world_.hierarchyVersion()) {
        for (Body* body : free_) body->carrier = CarrierOf(*body->collider);
        carriersValid_ = true;
        carriersHierarchy_ = world_.hierarchyVersion();
    }
    ++steps_;
    TakePoses();
    if (simulating_) {
        // Bullet's world needs every body where it is; without it only the bodies of tested pairs (Reach).
        for (Body* body : bodies_) Synced(*body);
        dynamics_->stepSimulation(dt, 0);  // one step of exactly dt
        if (!dynamicSorted_) {
            std::stable_sort(dynamic_.begin(), dynamic_.end(),
                             [](const Body* a, const Body* b) { return a->depth < b->depth; });
            dynamicSorted_ = true;
        }
        // Parents first: writing a child's world pose before its parent moves would be undone by the parent.
        for (Body* body : dynamic_) WriteToTransform(*body);
    }
    lastStep_ = dt;
    TestQueryPairs(dt);
    GatherContacts();
    DeliverContacts();
}

void PhysicsWorld::Reach(Body& body, btVector3& lo, btVector3& hi) {
    if (body.reachStep != steps_) {
        Synced(body);
        body.shape->getAabb(body.rigid->getWorldTransform(), body.reachLo, body.reachHi);
        // As Bullet grows every body's bounds before its broad phase sees them.
        const btVector3 slop(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        body.reachLo -= slop;
        body.reachHi += slop;
        body.reachStep = steps_;
    }
    lo = body.reachLo;
    hi = body.reachHi;
}

void PhysicsWorld::TestQueryPairs(float dt) {
    // A pair is within reach while the two bounds overlap; it comes into being then.
    for (QueryPair& pair : queryPairs_) pair.seen = false;
    for (Body* probe : free_) {
        btVector3 probeLo, probeHi;
        Reach(*probe, probeLo, probeHi);
        for (Body* other : bodies_) {
            // Each pair of two free bodies once; simulated bodies meet in Bullet's world.
            if (other == probe || other->kind == BodyKind::Dynamic || (other->free && other->order < probe->order) ||
                !CanMeet(*probe, *other))
                continue;
            btVector3 lo, hi;
            Reach(*other, lo, hi);
            if (!TestAabbAgainstAabb2(probeLo, probeHi, lo, hi)) continue;
            Body* a = probe->order < other->order ? probe : other;
            Body* b = a == probe ? other : probe;
            auto it = std::find_if(queryPairs_.begin(), queryPairs_.end(),
                                   [&](const QueryPair& p) { return p.a == a && p.b == b; });
            if (it == queryPairs_.end())
                queryPairs_.push_back({a, b, nullptr, true});
            else
                it->seen = true;
        }
    }
    // Pairs out of reach go, with their manifolds.
    std::erase_if(queryPairs_, [&](QueryPair& pair) {
        if (pair.seen) return false;
        FreeAlgorithm(pair);
        return true;
    });
    btDispatcherInfo& info = dynamics_->getDispatchInfo();
    info.m_timeStep = dt;
    info.m_stepCount = 0;
    for (QueryPair& pair : queryPairs_) {
        const btCollisionObject* a = pair.a->rigid.get();
        const btCollisionObject* b = pair.b->rigid.get();
        if (!dispatcher_->needsCollision(a, b)) continue;
        // What Bullet's own near callback does for a pair of its broad phase.
        const btCollisionObjectWrapper wrapA(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
        const btCollisionObjectWrapper wrapB(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
        if (!pair.algorithm)
            pair.algorithm = dispatcher_->findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!pair.algorithm) continue;
        btManifoldResult result(&wrapA, &wrapB);
        pair.algorithm->processCollision(&wrapA, &wrapB, info, &result);
    }
}

void PhysicsWorld::DropQueryPairs(const Body& body) {
    std::erase_if(queryPairs_, [&](QueryPair& pair) {
        if (pair.a != &body && pair.b != &body) return false;
        FreeAlgorithm(pair);
        return true;
    });
}

void PhysicsWorld::FreeAlgorithm(QueryPair& pair) {
    if (!pair.algorithm) return;
    pair.algorithm->~btCollisionAlgorithm();  // releases its manifold
    dispatcher_->freeCollisionAlgorithm(pair.algorithm);
    pair.algorithm = nullptr;
}

void PhysicsWorld::GatherContacts() {
    nowTouching_.clear();
    pending_.clear();
    pendingContacts_.clear();
    for (QueryPair& pair : queryPairs_) {
        if (!pair.algorithm) continue;
        manifolds_.resize(0);
        pair.algorithm->getAllContactManifolds(manifolds_);
        for (int i = 0; i < manifolds_.size(); ++i) Consider(*manifolds_[i]);
    }
    if (simulating_) {
        // The dispatcher lists the engine's pairs' manifolds too; those of Bullet's pairs have a simulated body.
        const int manifolds = dispatcher_->getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold& m = *dispatcher_->getManifoldByIndexInternal(i);
            const Body* a = BodyOfObject(m.getBody0());
            const Body* b = BodyOfObject(m.getBody1());
            if (a->kind == BodyKind::Dynamic || b->kind == BodyKind::Dynamic) Consider(m);
        }
    }
    std::sort(nowTouching_.begin(), nowTouching_.end());
    std::swap(touching_, nowTouching_);
    // The order of delivery: by the colliders' creation, whatever order the pairs were found in.
    std::sort(pending_.begin(), pending_.end(), [](const Pending& x, const Pending& y) {
        return x.orderA != y.orderA ? x.orderA < y.orderA : x.orderB < y.orderB;
    });
}

void PhysicsWorld::Consider(const btPersistentManifold& m) {
    const int count = m.getNumContacts();
    if (count == 0) return;
    Body* a = BodyOfObject(m.getBody0());
    Body* b = BodyOfObject(m.getBody1());
    bool touching = false;
    for (int k = 0; k < count && !touching; ++k) touching = m.getContactPoint(k).getDistance() <= kTouchSlop;
    const uint64_t key = PairKey(a->serial, b->serial);
    // A pair keeps touching while its manifold holds points, so a resting contact that hovers at the slop
    // does not begin again and again.
    const bool was = std::binary_search(touching_.begin(), touching_.end(), key);
    if (!touching && !was) return;
    nowTouching_.push_back(key);
    if (was) return;
    // The normals Bullet gives point from body 1 towards body 0; the begin's first collider is the older one.
    const bool swap = b->order < a->order;
    const float sign = swap ? -1.0f : 1.0f;
    if (swap) std::swap(a, b);
    Pending event{a->collider, b->collider, a->order, b->order, static_cast<uint32_t>(pendingContacts_.size()), 0};
    for (int k = 0; k < count; ++k) {
        const btManifoldPoint& p = m.getContactPoint(k);
        if (p.getDistance() > kTouchSlop) continue;
        pendingContacts_.push_back(
            {FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f), FromBt(p.m_normalWorldOnB) * sign});
        ++event.contactCount;
    }
    pending_.push_back(event);
}

void PhysicsWorld::DeliverContacts() {
    // Every begin gathered is delivered, whatever the callbacks before it changed: a collider switched off or
    // moved by one of them is out of the next step, not of this one.
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Pending event = pending_[i];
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
