// The Animator component: plays a controller's state machine on the model under its object (parameters,
// transitions and cross-fades, state behaviours, clip events, bone poses, root motion). The AnimationSystem
// steps every enabled animator once per frame, in the animation phase.
//
// One step, layer by layer from the first:
//   1. Transition start. A pending Play or CrossFade request (the last one made since the previous step) is
//      applied; otherwise, when the layer is not already in a transition, the first transition whose
//      conditions hold is taken: any-state transitions first, then the current state's, in authored order. An
//      exit time counts when this step's advance carries the source's normalized time past it. Triggers that
//      a taken transition tests are consumed. Starting a transition calls the destination's OnStateEnter. A Play
//      calls OnStateExit of what was playing (both states of a running transition), then OnStateEnter of the
//      new state. A cross-fade that interrupts a running transition drops its source (OnStateExit) and fades
//      from its destination. Automatic transitions are not checked during a transition.
//   2. Times advance: the playing states by deltaTime x animator speed / state length; the transition's clock.
//   3. OnStateUpdate of the source, then of the destination, skipping a state entered or left in this step.
//   4. A transition that reached its duration completes: the source's clip events over this step's interval
//      fire, then OnStateExit of the source; the destination becomes the current state.
// Then, for all layers: clip events over the interval each playing state covered in this step (both states of
// a transition, source first; a state's first step includes its start time); bone poses; root motion.
// So a state's events up to the moment it is left fire before its exit behaviours, and none fires after them:
// a state left by Play or by an interrupting cross-fade is left before this step's advance, with its events
// up to then fired in earlier steps.
//
// Calls made from behaviours and event receivers during a step: parameter changes apply at once; Play and
// CrossFade are requests applied at the next step, like the ones game code makes in Update.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/content/Assets.h"
#include "platform/core/Component.h"

namespace platform {

template <class T>
class TypeBuilder;
class AnimationSystem;

// The humanoid bones a model's bone map can name.
enum class HumanBodyBones {
    Hips,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftToes,
    RightToes,
    LeftEye,
    RightEye,
    Jaw,
    UpperChest,
    LastBone  // the count, not a bone
};
const char* HumanBodyBoneName(HumanBodyBones bone);  // "RightHand"; "" for LastBone and values outside

// One entry of the bone map: which object under the animator's object is that bone.
struct AnimatorBone {
    static constexpr const char* kRecordName = "AnimatorBone";
    static void Describe(TypeBuilder<AnimatorBone>& r);
    HumanBodyBones bone = HumanBodyBones::Hips;
    // Names from the animator's object down: "Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand".
    std::string path;
};

class Animator : public Component {
public:
    static void Describe(TypeBuilder<Animator>& t);

    // The one hash of state and parameter names (32-bit FNV-1a). Stable across runs and builds.
    static constexpr int32_t StringToHash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<int32_t>(h);
    }

    Animator();
    ~Animator() override;

    // Authored fields. Assigning another controller takes effect at the next call or step: parameters go to
    // their defaults, every layer to its default state, and behaviours are made anew.
    AssetRef<AnimatorController> controller;
    bool applyRootMotion = false;     // the clips' root motion moves this object
    std::vector<AnimatorBone> bones;  // the humanoid bone map; a bone it leaves out is looked up by its own name
    float speed = 1;                  // multiplies the time of every state and transition; below 0 counts as 0
    bool keepAnimatorStateOnDisable = false;  // else re-enabling resets parameters and states, as at the start

    // Parameters by name or hash. A name or hash the controller lacks, or a parameter of another kind, changes
    // nothing and reads false / 0. GetBool also reads triggers (set and not yet consumed).
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int32_t hash, bool value);
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int32_t hash) const;
    void SetInteger(std::string_view name, int32_t value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int32_t hash, int32_t value);
    int32_t GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    int32_t GetInteger(int32_t hash) const;
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int32_t hash, float value);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int32_t hash) const;
    // A trigger stays set until a transition that tests it is taken, or until ResetTrigger.
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int32_t hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int32_t hash);
    bool HasParameter(int32_t hash) const;

    // Fades to a state by short name or full path hash over normalizedDuration x the state's length, the state
    // starting at normalizedTimeOffset, the fade itself already normalizedTransitionTime of the way through.
    // Layer -1 picks the first layer that has the state. Applied at the next step; replaces an earlier request
    // and, once applied, a running transition. An unknown state logs a line and changes nothing.
    void CrossFade(int32_t stateHash, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0,
                   float normalizedTransitionTime = 0);
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0,
                   float normalizedTransitionTime = 0);
    // Switches to a state at once (at the next step), without a fade, at normalizedTime.
    void Play(int32_t stateHash, int layer = -1, float normalizedTime = 0);
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);

    // The playing state (the source during a transition), the destination of a running transition (no state
    // otherwise: hashes 0), and whether one runs. A layer outside the controller reads as no state.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int32_t stateHash) const;

    int layerCount() const;
    int GetLayerIndex(std::string_view layerName) const;  // -1 when there is none
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);  // 0 to 1; the first layer always plays at full weight

    // The bone's transform from the bone map, or nullptr when the model has none. Valid until the end of the
    // frame. Bones are found once, at the first step or lookup; Rebind finds them again.
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    void Rebind();

    // This animator's behaviour instances, owned by it; valid until the controller changes.
    template <class T>
    T* GetBehaviour() const {
        for (const auto& b : Behaviours())
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> out;
        for (const auto& b : Behaviours())
            if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }

    // One frame of the animator, deltaTime in seconds of game time. The AnimationSystem calls it. A steady
    // frame allocates nothing of its own; clip events are delivered through World::SendMessage.
    void Step(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimationSystem;
    struct Runtime;
    struct Playhead;

    Runtime& Ensure() const;  // the run-time state for the current controller, built when it changed
    const std::vector<std::unique_ptr<StateMachineBehaviour>>& Behaviours() const;
    void Request(int32_t stateHash, std::string_view name, int layer, bool fade, float a, float b, float c);

    void Build(Runtime& r) const;
    void ResetState(Runtime& r) const;
    void BindBones(Runtime& r) const;
    void BindHumanBones(Runtime& r) const;
    void StepLayer(Runtime& r, int layer, float dt);
    const AnimatorTransition* Evaluate(Runtime& r, int layer, float dt) const;
    bool ConditionsHold(const Runtime& r, const AnimatorTransition& t) const;
    void BeginTransition(Runtime& r, int layer, int state, float seconds, float offset, float elapsed);
    void Call(Runtime& r, int layer, const Playhead& p, int which);  // 0 enter, 1 update, 2 exit
    void FireEvents(Runtime& r, int layer, const Playhead& p);
    void WritePoses(Runtime& r);
    void ApplyRootMotion(Runtime& r);
    AnimatorStateInfo InfoOf(const Runtime& r, int layer, const Playhead& p) const;

    mutable std::unique_ptr<Runtime> rt_;
    uint64_t systemOrder_ = 0;  // place among the world's animators; 0 until first enabled
};

}  // namespace platform
