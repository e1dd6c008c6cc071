// Puppet: the ragdoll of a character model, placed on the model's root. Each body part (a collider, tagged
// "Ragdoll" when found automatically) gets a physics body; a dead puppet's parts are joined to their nearest
// ancestor part and collapse under gravity, and their bones follow the bodies instead of the animation.
// One collider per part object; the parts of one puppet never test each other for contact, nor the free bodies
// below the puppet's object (the blade in its hand) against them. The puppet gives
// back what it took: when physics stops driving the bones (alive again, or disabled), every part's bone returns
// to the local pose the animation had given it when physics took over, so the animation drives the whole body
// again from the next frame on, bones that no clip positions included.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

template <class T>
class TypeBuilder;
class Collider;

class Puppet : public Component {
public:
    enum class Mode { Active, Disabled };  // Active: the parts have bodies; Disabled: no physics at all
    enum class State { Alive, Dead };

    Puppet();
    ~Puppet() override;
    static void Describe(TypeBuilder<Puppet>& t);
    void Awake() override;      // finds the parts (when none are listed) and gives them bodies
    void Start() override;      // looks again when Awake found no part (the model was built after the puppet)
    void Update() override;     // joins parts again that came back into the world while dead
    void OnDestroy() override;  // hands the parts back to plain collider behaviour

    Mode mode() const { return mode_; }
    State state() const { return state_; }
    // Active: living parts follow their bones kinematically, dead ones are simulated. Disabled: the parts leave
    // the physics world and animation alone moves the model, dead or alive.
    void SetMode(Mode mode);
    // The parts turn dynamic, keeping about the speed the animation gave them, and collapse, joined.
    // A disabled puppet turns active first: a dead body has to fall. Killing a dead puppet does nothing.
    void Kill();
    // Back to alive in the current mode: the joints go and the parts follow their bones again.
    void SetAlive();
    void SetState(State state) { state == State::Dead ? Kill() : SetAlive(); }

    // True while physics moves the model's bones (dead and active). The animator of the model should then write
    // no bone pose and no root motion: the parts' bones are overwritten by their bodies after it anyway, but the
    // bones between parts (hands, feet) would go on animating.
    bool DrivesBones() const { return state_ == State::Dead && mode_ == Mode::Active; }
    int partCount() const { return static_cast<int>(parts_.size()); }
    Collider* part(int index) const;  // parents before children; nullptr once destroyed or out of range

    // Looks for the parts again (after the model's hierarchy changed) and re-applies mode and state.
    void RefreshParts();

    // Authored.
    std::vector<Ref<Collider>> bodyParts;  // empty: every collider below the root whose object is tagged "Ragdoll"
    float totalMass = 70.0f;               // kilograms, shared by the parts in proportion to their volumes
    float swingLimit = 45.0f;              // degrees a dead part may swing off its pose at death; both limits 0: free
    float twistLimit = 30.0f;              // degrees it may twist about its bone

private:
    struct Joint;
    struct HeldPose {
        Ref<Transform> bone;
        Vector3 localPosition;
        Quaternion localRotation;
    };
    void FindParts();
    void Apply();          // puts every part's body in line with mode and state
    void RebuildJoints();  // joins each dead part to its nearest ancestor part, from the current poses
    void DropJoints();
    void ReleaseParts();
    void HoldPoses();     // remembers the parts' bones as the animation left them
    void RestorePoses();  // and hands them back

    Mode mode_ = Mode::Active;  // authored as "mode"
    State state_ = State::Alive;
    bool setUp_ = false;
    uint32_t group_ = 0;
    std::vector<Ref<Collider>> parts_;  // depth ordered
    std::vector<int> parentPart_;       // index of the nearest ancestor part, -1 for a root part
    std::vector<float> masses_;         // kilograms
    std::vector<std::unique_ptr<Joint>> joints_;
    bool drivingBones_ = false;        // DrivesBones() as last applied
    std::vector<HeldPose> heldPoses_;  // the parts' local poses when physics took their bones over
};

}  // namespace platform
