// Private to the engine: the Bullet side of the physics kind. Game code never includes this header; the ragdoll
// puppet does, to claim its body parts and to join their bodies.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace platform {
class World;
class Rigidbody;
}  // namespace platform

namespace platform::physics_detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

enum class BodyKind : uint8_t { Static, Kinematic, Dynamic };

// The shape after the object's scale, used to notice when a collider's dimensions change.
struct ScaledShape {
    ColliderShape::Kind kind = ColliderShape::Kind::Sphere;
    float a = 0, b = 0, c = 0;  // sphere: radius; capsule: radius, height, axis; box: half extents
    bool operator==(const ScaledShape&) const = default;
};

// The Bullet body behind one collider. Owned by the collider; in the world between Enter and Leave.
struct Body {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> rigid;
    ScaledShape scaled;
    ColliderShape lastShape;  // the collider's fields and world scale the shape was last checked against
    Vector3 lastScale{};
    Vector3 scaledCenter{};     // the collider's centre times the object's world scale
    Vector3 writtenPosition{};  // the transform pose last written by a dynamic body
    Quaternion writtenRotation{};
    PhysicsWorld* owner = nullptr;  // set while in the world
    uint32_t serial = 0;            // fresh on every entry, so pairs from an earlier stay never match
    uint64_t order = 0;             // the collider's creation order: the order of simultaneous begins
    int listIndex = -1;             // position in the world's body list
    int depth = 0;                  // hierarchy depth of the collider's object, for parent-first write-back
    int poseNode = -1;              // the collider's object in the world's pose tree, -1 when not in it
    int group = 0, mask = 0;        // Bullet's collision filter for the body's kind
    uint32_t puppet = 0;            // a claimed part's group, 0 when no puppet claims the collider
    uint32_t carrier = 0;           // a free body's: the group of the puppet whose object holds it, 0 for none
    bool inBullet = false;          // added to Bullet's world (only while something is simulated)
    int64_t enteredAt = 0;          // steps taken when it entered the world
    int64_t syncedAt = -1;          // the step whose pose the Bullet body holds
    btTransform entryPose;          // where it entered: its last pose until its first step
    btTransform stash;              // its pose at step stashedAt, kept over a rebuild of the pose tree
    int64_t stashedAt = -1;
    btVector3 reachLo, reachHi;  // bounds grown by Bullet's contact threshold, as of reachStep
    int64_t reachStep = -1;
    BodyKind kind = BodyKind::Static;
    bool free = false;  // kinematic and claimed by no puppet: a blade, a probe
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();  // takes every body out of the world; the colliders keep them
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Step(float dt);

    // Puts the collider into the world, or out of it, or re-enters it with its current kind and settings.
    void Refresh(Collider& collider);
    void RefreshBelow(GameObject& root);  // every collider on the object and its descendants, inactive ones too

    // Ragdoll claims. A claimed collider's kind comes from the claim alone. A group belongs to one puppet, whose
    // object is `root`: the free bodies below it (the blade in its hand) never meet its parts.
    uint32_t NewGroup(const Transform& root);
    void DropGroup(uint32_t group);
    void Claim(Collider& collider, uint32_t group, bool dynamic, float mass, bool suppressed);
    void Release(Collider& collider);
    btRigidBody* BodyOf(const Collider& collider) const;  // nullptr while out of the world
    // Bullet's world; the bodies are in it only while one of them is simulated (a dead puppet's joints join it).
    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    static float Volume(const Collider& collider);  // cubic metres of the scaled shape

    const Body* FindBody(const Collider& collider) const;
    int BodyCount() const { return static_cast<int>(bodies_.size()); }
    int PairCount() const;  // the pairs tested at the last step: the engine's own and Bullet's (a simulated body)
    bool AreTouching(const Collider& a, const Collider& b) const;
    Vector3 gravity() const { return FromBt(dynamics_->getGravity()); }
    void SetGravity(Vector3 g) { dynamics_->setGravity(ToBt(g)); }

    static constexpr int kStaticGroup = 1;
    static constexpr int kDynamicGroup = 2;
    static constexpr int kKinematicGroup = 4;
    static constexpr float kTouchSlop = 0.01f;  // metres of gap at which two surfaces count as touching

    // Whether two bodies ever meet (their kinds and groups; not whether they are near).
    static bool CanMeet(const Body& a, const Body& b);

private:
    struct Pending {  // a contact begin gathered during the step, delivered after it
        Collider* a;  // the one created first
        Collider* b;
        uint64_t orderA, orderB;
        uint32_t firstContact, contactCount;  // normals point from b towards a
    };
    // A pair tested by the engine itself: a free body and one that is not simulated. It lives while the two
    // reach bounds overlap, and its algorithm keeps Bullet's persistent manifold for the pair.
    struct QueryPair {
        Body* a;  // the collider created first
        Body* b;
        btCollisionAlgorithm* algorithm;  // from the dispatcher's pool; nullptr until first tested
        bool seen;                        // within reach at this step
    };
    // One object of the pose tree: every object that carries a body, with its ancestors, parents first. It holds
    // the object's local placement at the last two steps (by the step's parity) and the world poses derived from
    // them as far as they were needed.
    struct PoseNode {
        const Transform* transform;
        int parent;  // index of the parent's node, -1 at a root
        struct Local {
            Vector3 position;
            Quaternion rotation;
            Vector3 scale;
        } local[2];
        int64_t takenAt[2];  // the step whose placement each slot holds
        struct Pose {
            Vector3 position;     // world position of the object's origin
            Quaternion rotation;  // world rotation
            Vector3 scale;        // world scale, ignoring skew
            bool skewed;          // below an unevenly scaled ancestor: its placement is no rotation and scale
        } pose[2];
        int64_t posedAt[2];  // the step whose world pose each slot holds
    };
    struct GroupRoot {
        uint32_t group;
        const Transform* root;
    };
    // The world pose of a node at `step`, one of the last two steps of its tree.
    const PoseNode::Pose& PoseAt(int node, int64_t step);
    // A point of the node's object in world space at `step`, by the walk up the hierarchy.
    Vector3 WalkPoint(int node, int64_t step, Vector3 local) const;
    btTransform BodyPoseAt(const Body& body, int64_t step);  // the Bullet body's transform for that pose

    void Enter(Collider& collider);
    void Leave(Collider& collider);
    void Resolve(const Collider& collider, BodyKind& kind, const Rigidbody*& rigidbody) const;
    uint32_t CarrierOf(const Collider& collider) const;
    void BuildShape(Body& body, const ColliderShape& shape, Vector3 worldScale);
    void AddToBullet(Body& body);
    void RemoveFromBullet(Body& body);
    void BeginSimulating();  // puts every body into Bullet's world: the first dynamic body entered
    void EndSimulating();    // takes them all out again: no dynamic body is left
    void KinematicVelocity(Body& body, btVector3& linear, btVector3& angular);
    void TakePoses();  // the placements of this step, after rebuilding the tree when the hierarchy changed
    int PoseNodeOf(const Transform& transform);
    void Synced(Body& body);  // the Bullet body with this step's pose, once per step
    void SyncFromTransform(Body& body);
    void WriteToTransform(Body& body);
    void Reach(Body& body, btVector3& lo, btVector3& hi);  // its bounds, grown by the contact threshold
    void TestQueryPairs(float dt);
    void DropQueryPairs(const Body& body);
    void FreeAlgorithm(QueryPair& pair);
    void GatherContacts();
    void Consider(const btPersistentManifold& manifold);
    void DeliverContacts();
    void Deliver(Collider& self, Collider& other, const Pending& event, float normalSign);
    static uint64_t PairKey(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
    }

    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    };

    World& world_;
    Filter filter_;  // outlives the broad phase that points at it
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    std::vector<Body*> bodies_;   // every body in the world
    std::vector<Body*> dynamic_;  // the dynamic ones, parents before children once sorted
    std::vector<Body*> free_;     // the free ones
    bool dynamicSorted_ = true;
    bool simulating_ = false;  // the bodies are in Bullet's world and it steps
    float lastStep_ = 0;       // seconds of the last step, for the velocity of a kinematic body
    int64_t steps_ = 0;        // steps taken, to tell whether a cached bound is of this step
    uint32_t nextSerial_ = 1;
    uint32_t nextGroup_ = 1;
    std::vector<GroupRoot> groupRoots_;
    bool carriersValid_ = true;       // the free bodies' carriers hold for the groups and the hierarchy
    uint64_t carriersHierarchy_ = 0;  // the world's hierarchy version they were found for

    std::vector<PoseNode> poses_;
    bool posesValid_ = false;
    uint64_t posesHierarchy_ = 0;        // the world's hierarchy version the tree was built for
    std::vector<QueryPair> queryPairs_;  // the engine's pairs within reach
    btManifoldArray manifolds_;          // one pair's manifolds, reused

    std::vector<uint64_t> touching_;     // pairs touching after the last step, sorted
    std::vector<uint64_t> nowTouching_;  // being built during a step
    std::vector<Pending> pending_;
    std::vector<ContactPoint> pendingContacts_;
    std::vector<Component*> receivers_;
    Collision collision_;  // handed to each callback, refilled each time
};

}  // namespace platform::physics_detail
