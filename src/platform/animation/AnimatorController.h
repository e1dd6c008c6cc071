// Animator controllers: parameters and layers of states with clips, behaviours and transitions, loaded from
// content/animation/*.controller.json and shared, read-only, by every animator that uses them.
//
//   {"parameters": [{"name": "IsAttacking", "kind": "bool"}, {"name": "GameStart", "kind": "trigger"},
//                   {"name": "Combo", "kind": "int", "default": 0}],
//    "layers": [{"name": "Base Layer", "defaultState": "Idle",
//      "states": [
//        {"name": "Idle", "clip": "animation/clips/Idle.json", "loop": true,
//         "transitions": [{"to": "Attack", "conditions": [{"param": "GameStart", "mode": "if"}], "duration": 0.1}]},
//        {"name": "Attack", "clip": "animation/clips/Attack.json", "speed": 1.2,
//         "behaviours": [{"type": "AnimBoolState", "fields": {"param": "IsAttacking", "value": true, "reset": true}}],
//         "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 0.9, "duration": 0.2}]}],
//      "anyState": [{"to": "Hit", "conditions": [{"param": "Hit", "mode": "if"}], "duration": 0.05}]}]}
//
// Parameters: kind bool | int | float | trigger; "default" (not for triggers) else false / 0.
// States: "clip" optional (an empty state lasts 1 second and poses nothing), "speed" 0 or more (default 1),
// "loop" overrides the clip's flag, "behaviours" [{type, fields}].
// Transitions: "to", "conditions" [{param, mode: if | ifNot | greater | less | equals | notEqual, threshold}],
// "hasExitTime" (default false), "exitTime" (normalized source time, default 1; below 1 it recurs every play),
// "duration" (default 0.25: a fraction of the destination's length, or seconds with "fixedDuration": true),
// "offset" (normalized destination start time, default 0). A transition needs a condition or an exit time.
// Any-state transitions ("anyState" on the layer) take the same keys but exit time, and "canTransitionToSelf"
// (default false). Layers after the first take a "weight" (default 1) and override the bones they key.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace platform {

class AssetDatabase;
struct BehaviourType;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    int32_t hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultFloat = 0;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int parameter = 0;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int destination = 0;  // state index within the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;      // normalized time of the source
    float duration = 0.25f;  // normalized destination time, or seconds with fixedDuration
    bool fixedDuration = false;
    float offset = 0;                  // normalized destination start time
    bool canTransitionToSelf = false;  // any-state transitions only
};

// One authored behaviour: its type and the fields each animator's instance is made from.
struct AnimatorBehaviourDecl {
    const BehaviourType* type = nullptr;
    std::string typeName;
    std::shared_ptr<const nlohmann::ordered_json> fields;  // an object
    std::string jsonPath;                                  // where the fields sit in the controller file
    std::string enterWhere, updateWhere, exitWhere;        // error boundary names: "OnStateEnter of TYPE"
};

struct AnimatorState {
    std::string name;
    int32_t shortNameHash = 0;
    int32_t fullPathHash = 0;
    std::shared_ptr<AnimationClip> clip;  // nullptr for an empty state
    float speed = 1;
    bool loop = false;
    std::vector<AnimatorBehaviourDecl> behaviours;
    std::vector<AnimatorTransition> transitions;
    std::vector<int> curveSlots;  // per clip curve: the controller's bone slot it drives

    float ClipLength() const { return clip ? clip->length : 1.0f; }                   // seconds at speed 1
    float Length() const { return speed > 0 ? ClipLength() / speed : ClipLength(); }  // seconds per play
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;  // the first layer always plays at full weight
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
};

class AnimatorController {
public:
    std::string path;  // relative to the content folder
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    // Every bone some clip of the controller keys, by slot; an animator binds each slot to one transform.
    std::vector<std::string> boneNames;
    std::vector<uint8_t> boneRotated;     // per slot: some clip keys its rotation
    std::vector<uint8_t> bonePositioned;  // per slot: some clip keys its position

    int FindParameter(int32_t hash) const;            // index or -1
    int FindState(int layer, int32_t hash) const;     // by short name or full path hash; index or -1
    int FindBoneSlot(const std::string& name) const;  // slot or -1

private:
    friend std::shared_ptr<AnimatorController> LoadAnimatorController(AssetDatabase&, const std::string&);
    std::unordered_map<std::string, int> boneSlots_;
};

// Reads a controller file and the clips it names; broken content is a ContentError naming the file and path.
std::shared_ptr<AnimatorController> LoadAnimatorController(AssetDatabase& assets, const std::string& path);

}  // namespace platform
