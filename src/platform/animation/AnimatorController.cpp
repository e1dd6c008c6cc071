// The controller file reader and the controller's lookups.
#include "platform/animation/AnimatorController.h"

#include "platform/animation/Animator.h"
#include "platform/animation/ObjectReader.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/content/Assets.h"
#include "platform/content/Fields.h"

namespace platform {
namespace {

using animation_detail::ObjectReader;
using Json = nlohmann::ordered_json;

// Builds an AnimatorController from its JSON file and answers lookups on it by name hash or bone
// name. Names written in the file are resolved to indexes while loading, which fixes the order:
// parameters first, then for each layer its state names, the contents of its states, its default
// state and its any-state transitions, and last the bone slots shared by all clips. One
// ReadContext passes through the readers, and Scope objects add the current key or list index to
// it, so that a failure names its place in the file. Code after a Fail call relies on that call
// not returning.
const char* KindName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    // Reached only by a value outside the four enumerators, since each case returns.
    return "?";
}

// Appends one parameter to the controller. Its position in the file becomes the index that
// conditions store, so the order of `parameters` must not change once conditions have been read.
void ReadParameter(const Json& json, AnimatorController& c, ReadContext& ctx) {
    ObjectReader r(json, ctx, {"name", "kind", "default"});
    AnimatorParameter p;
    r.Required("name", p.name);
    std::string kind;
    r.Required("kind", kind);
    p.hash = Animator::StringToHash(p.name);
    // The comparison is by hash, so two different names with the same hash are refused as well. It
    // has to run before the push_back below, or the parameter would find itself.
    if (c.FindParameter(p.hash) >= 0) {
        ReadContext::Scope at(ctx, "name");
        ctx.Fail("a parameter named '" + p.name + "' is declared twice");
    }
    if (kind == "bool")
        p.type = AnimatorParameterType::Bool;
    else if (kind == "int")
        p.type = AnimatorParameterType::Int;
    else if (kind == "float")
        p.type = AnimatorParameterType::Float;
    else if (kind == "trigger")
        p.type = AnimatorParameterType::Trigger;
    else {
        ReadContext::Scope at(ctx, "kind");
        ctx.Fail("'" + kind + "' is not a parameter kind (bool, int, float or trigger)");
    }
    // The kind picks both the codec and the field that receives the default. An int with
    // "default": 3 sets defaultInt to 3 and leaves defaultFloat at 0 and defaultBool at false.
    switch (p.type) {
        case AnimatorParameterType::Bool:
            r.Optional("default", p.defaultBool);
            break;
        case AnimatorParameterType::Int:
            r.Optional("default", p.defaultInt);
            break;
        case AnimatorParameterType::Float:
            r.Optional("default", p.defaultFloat);
            break;
        case AnimatorParameterType::Trigger:
            // Tests presence only, so the key is refused whatever its value, even false.
            if (r.Has("default")) {
                ReadContext::Scope at(ctx, "default");
                ctx.Fail("a trigger has no default");
            }
            break;
    }
    c.parameters.push_back(std::move(p));
}

// Resolves the parameter name to an index, then checks that the mode suits that parameter's kind.
// All parameters must have been read before the first condition.
void ReadCondition(const Json& json, const AnimatorController& c, AnimatorCondition& out, ReadContext& ctx) {
    ObjectReader r(json, ctx, {"param", "mode", "threshold"});
    std::string param, mode;
    r.Required("param", param);
    r.Required("mode", mode);
    r.Optional("threshold", out.threshold);
    {
        // The block closes the "param" scope before "mode" opens, so an error in the mode is not
        // reported beneath "param".
        ReadContext::Scope at(ctx, "param");
        out.parameter = c.FindParameter(Animator::StringToHash(param));
        if (out.parameter < 0) ctx.Fail("the controller has no parameter named '" + param + "'");
    }
    ReadContext::Scope at(ctx, "mode");
    if (mode == "if")
        out.mode = AnimatorConditionMode::If;
    else if (mode == "ifNot")
        out.mode = AnimatorConditionMode::IfNot;
    else if (mode == "greater")
        out.mode = AnimatorConditionMode::Greater;
    else if (mode == "less")
        out.mode = AnimatorConditionMode::Less;
    else if (mode == "equals")
        out.mode = AnimatorConditionMode::Equals;
    else if (mode == "notEqual")
        out.mode = AnimatorConditionMode::NotEqual;
    else
        ctx.Fail("'" + mode + "' is not a condition mode (if, ifNot, greater, less, equals or notEqual)");
    // The cast is valid only because a negative index has already failed above.
    const AnimatorParameterType type = c.parameters[static_cast<size_t>(out.parameter)].type;
    bool fits = false;
    // Accepts a mode only for kinds it can test: "if" takes a bool or a trigger, "ifNot" a bool
    // alone, the ordering modes an int or a float, and the equality modes an int alone. So
    // "equals" on a float parameter fails, while "greater" on it passes. The threshold is read for
    // any mode and has no part in this check.
    switch (out.mode) {
        case AnimatorConditionMode::If:
            fits = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            break;
        case AnimatorConditionMode::IfNot:
            fits = type == AnimatorParameterType::Bool;
            break;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            fits = type == AnimatorParameterType::Int || type == AnimatorParameterType::Float;
            break;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            fits = type == AnimatorParameterType::Int;
            break;
    }
    if (!fits)
        ctx.Fail("the mode '" + mode + "' does not apply to the " + KindName(type) + " parameter '" + param + "'");
}

// Reads a transition from a state or, with anyState set, from the layer's any-state list. The
// destination is looked up by name in layer.states, so the names of the whole layer must be filled
// in beforehand.
void ReadTransition(const Json& json, const AnimatorController& c, const AnimatorLayer& layer, bool anyState,
                    AnimatorTransition& out, ReadContext& ctx) {
    // The two key lists make the reads below fit both kinds. An any-state transition with
    // "hasExitTime" fails here as an unknown key, so its flag stays false and the last check then
    // demands a condition. "canTransitionToSelf" is refused in the same way on a state's own
    // transition.
    ObjectReader r =
        anyState ? ObjectReader(json, ctx,
                                {"to", "conditions", "duration", "fixedDuration", "offset", "canTransitionToSelf"})
                 : ObjectReader(json, ctx,
                                {"to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration", "offset"});
    std::string to;
    r.Required("to", to);
    {
        ReadContext::Scope at(ctx, "to");
        // Replaces the default of 0, which would make an unknown name look like a link to the
        // first state. The loop needs no break because state names are unique within a layer.
        out.destination = -1;
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == to) out.destination = static_cast<int>(i);
        if (out.destination < 0) ctx.Fail("the layer '" + layer.name + "' has no state named '" + to + "'");
    }
    r.Optional("hasExitTime", out.hasExitTime);
    r.Optional("exitTime", out.exitTime);
    r.Optional("duration", out.duration);
    r.Optional("fixedDuration", out.fixedDuration);
    r.Optional("offset", out.offset);
    r.Optional("canTransitionToSelf", out.canTransitionToSelf);
    auto check = [&](const char* key, bool ok, const char* problem) {
        if (ok) return;
        ReadContext::Scope at(ctx, key);
        ctx.Fail(problem);
    };
    // Checked even when hasExitTime is false; the default of 1 passes, and so does 0.
    check("exitTime", out.exitTime >= 0, "the exit time must be 0 or more");
    check("duration", out.duration >= 0, "the duration must be 0 or more");
    check("offset", out.offset >= 0, "the offset must be 0 or more");
    const Json& conditions = r.List("conditions");
    {
        ReadContext::Scope at(ctx, "conditions");
        out.conditions.resize(conditions.size());
        for (size_t i = 0; i < conditions.size(); ++i) {
            ReadContext::Scope item(ctx, i);
            ReadCondition(conditions[i], c, out.conditions[i], ctx);
        }
    }
    // It would fire on every frame; the common engines ignore such a transition, which hides the mistake.
    if (out.conditions.empty() && !out.hasExitTime) ctx.Fail("a transition needs a condition or an exit time");
}

// Resolves the behaviour type, keeps the authored fields for later instances and tries them out
// once.
void ReadBehaviour(const Json& json, AnimatorBehaviourDecl& out, ReadContext& ctx) {
    ObjectReader r(json, ctx, {"type", "fields"});
    r.Required("type", out.typeName);
    {
        ReadContext::Scope at(ctx, "type");
        // The declaration keeps this raw pointer, so the type must be registered before the
        // controller is loaded and stay valid while the controller is in use.
        out.type = BehaviourRegistry::Get().Find(out.typeName);
        if (!out.type) ctx.Fail("no behaviour type named '" + out.typeName + "' is registered");
    }
    const Json* fields = r.Find("fields");
    // A copy under shared ownership, so the declaration does not point into the parsed document.
    // Without the key, an empty object stands in and the readers need no null check.
    out.fields = std::make_shared<const Json>(fields ? *fields : Json::object());
    ReadContext::Scope at(ctx, "fields");
    // Taken while the "fields" scope is open, so that the stored path includes that key.
    out.jsonPath = ctx.Path();
    // Reading into a throw-away instance checks every field now, at load, rather than per animator later.
    auto probe = out.type->create();
    // fieldsOf turns the base reference into the pointer to the concrete class that the field
    // readers expect. The probe's values are dropped on return; only a failure has an effect.
    ReadFields(*out.type->info, out.type->fieldsOf(*probe), *out.fields, ctx);
    out.enterWhere = "OnStateEnter of " + out.typeName;
    out.updateWhere = "OnStateUpdate of " + out.typeName;
    out.exitWhere = "OnStateExit of " + out.typeName;
}

// Fills in everything but the name and hashes, which ReadLayer has already set; "name" is in the
// key list only so that it is accepted.
void ReadState(const Json& json, AnimatorController& c, AnimatorLayer& layer, AnimatorState& s, ReadContext& ctx) {
    ObjectReader r(json, ctx, {"name", "clip", "speed", "loop", "behaviours", "transitions"});
    std::string clipPath;
    if (r.Optional("clip", clipPath)) {
        ReadContext::Scope at(ctx, "clip");
        // Only a missing file is this file's fault; a broken clip is reported against the clip itself.
        if (!ctx.assets()->Exists(clipPath)) ctx.Fail("the clip '" + clipPath + "' does not exist");
        s.clip = ctx.assets()->Load<AnimationClip>(clipPath);
    }
    // The clip's flag has to be set first so that an authored key can override it: a looping clip
    // with "loop": false gives a state that does not loop. A state without a clip starts from
    // false.
    s.loop = s.clip && s.clip->loop;
    r.Optional("loop", s.loop);
    r.Optional("speed", s.speed);
    // Zero is allowed; AnimatorState::Length then returns the clip length instead of dividing by
    // the speed.
    if (s.speed < 0) {
        ReadContext::Scope at(ctx, "speed");
        ctx.Fail("the speed must be 0 or more");
    }
    const Json& behaviours = r.List("behaviours");
    {
        ReadContext::Scope at(ctx, "behaviours");
        s.behaviours.resize(behaviours.size());
        for (size_t i = 0; i < behaviours.size(); ++i) {
            ReadContext::Scope item(ctx, i);
            ReadBehaviour(behaviours[i], s.behaviours[i], ctx);
        }
    }
    const Json& transitions = r.List("transitions");
    ReadContext::Scope at(ctx, "transitions");
    s.transitions.resize(transitions.size());
    for (size_t i = 0; i < transitions.size(); ++i) {
        ReadContext::Scope item(ctx, i);
        ReadTransition(transitions[i], c, layer, false, s.transitions[i], ctx);
    }
}

// Reads the states in two passes, names and then contents. "defaultState" and "anyState" are
// accepted here but read by LoadAnimatorController once this returns.
void ReadLayer(const Json& json, AnimatorController& c, AnimatorLayer& layer, ReadContext& ctx) {
    ObjectReader r(json, ctx, {"name", "weight", "defaultState", "states", "anyState"});
    r.Required("name", layer.name);
    r.Optional("weight", layer.weight);
    const Json& states = r.List("states", true);
    ReadContext::Scope statesScope(ctx, "states");
    if (states.empty()) ctx.Fail("a layer needs at least one state");
    // Names first, so that transitions may point at states declared after them.
    layer.states.resize(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        ReadContext::Scope item(ctx, i);
        // The first pass works on raw JSON, before any ObjectReader has checked the type. Without
        // this test, find on a list or number would return end() and the error would speak of a
        // missing name.
        if (!states[i].is_object()) ctx.Fail(std::string("expected an object, found ") + JsonKind(states[i]));
        auto name = states[i].find("name");
        if (name == states[i].end()) ctx.Fail("the key 'name' is missing");
        ReadContext::Scope at(ctx, "name");
        AnimatorState& s = layer.states[i];
        FieldCodec<std::string>::Read(*name, s.name, ctx);
        // Compares with earlier states only, as later ones have no name yet; each of those makes
        // the same comparison in its own turn.
        for (size_t j = 0; j < i; ++j)
            if (layer.states[j].name == s.name) ctx.Fail("the layer already has a state named '" + s.name + "'");
        s.shortNameHash = Animator::StringToHash(s.name);
        // Needs the layer name, which is read above. The state "Idle" in "Base Layer" is hashed
        // here as "Base Layer.Idle" and on the line before as "Idle".
        s.fullPathHash = Animator::StringToHash(layer.name + "." + s.name);
    }
    for (size_t i = 0; i < states.size(); ++i) {
        ReadContext::Scope item(ctx, i);
        ReadState(states[i], c, layer, layer.states[i], ctx);
    }
}

}  // namespace

// Also used during loading, where it sees only the parameters read so far. Hashes are unique in a
// loaded controller, so the first match is the only one.
int AnimatorController::FindParameter(int32_t hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// Either hash matches, and the first matching state in file order wins.
int AnimatorController::FindState(int layer, int32_t hash) const {
    // The sign is tested before the cast, which would turn a negative layer into a huge index.
    if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return -1;
    const auto& states = layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].shortNameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
    return -1;
}

// The map is filled in the last step of loading, so it knows only bones that some state's clip has
// a curve for.
int AnimatorController::FindBoneSlot(const std::string& name) const {
    auto it = boneSlots_.find(name);
    return it == boneSlots_.end() ? -1 : it->second;
}

std::shared_ptr<AnimatorController> LoadAnimatorController(AssetDatabase& assets, const std::string& path) {
    const Json& json = assets.Json(path);
    ReadContext ctx(path, &assets);
    auto c = std::make_shared<AnimatorController>();
    c->path = path;
    ObjectReader root(json, ctx, {"parameters", "layers"});
    const Json& parameters = root.List("parameters");
    {
        ReadContext::Scope at(ctx, "parameters");
        for (size_t i = 0; i < parameters.size(); ++i) {
            ReadContext::Scope item(ctx, i);
            ReadParameter(parameters[i], *c, ctx);
        }
    }
    const Json& layers = root.List("layers", true);
    {
        ReadContext::Scope at(ctx, "layers");
        if (layers.empty()) ctx.Fail("a controller needs at least one layer");
        c->layers.resize(layers.size());
        for (size_t i = 0; i < layers.size(); ++i) {
            ReadContext::Scope item(ctx, i);
            AnimatorLayer& layer = c->layers[i];
            ReadLayer(layers[i], *c, layer, ctx);
            // Reads the layer object a second time, for the keys that need its states complete.
            // The key list must match the one in ReadLayer: a key added to only one of them would
            // still be refused by the other.
            ObjectReader r(layers[i], ctx, {"name", "weight", "defaultState", "states", "anyState"});
            std::string defaultState;
            if (r.Optional("defaultState", defaultState)) {
                ReadContext::Scope d(ctx, "defaultState");
                // When the key is absent, defaultState stays 0, the first state, which exists
                // because a layer without states has been refused.
                layer.defaultState = c->FindState(static_cast<int>(i), Animator::StringToHash(defaultState));
                // FindState also accepts a full path hash, so the name is compared too: "Base
                // Layer.Idle" would find the state "Idle" but is refused here. The sign test comes
                // first to keep -1 from being used as an index.
                if (layer.defaultState < 0 ||
                    layer.states[static_cast<size_t>(layer.defaultState)].name != defaultState)
                    ctx.Fail("the layer '" + layer.name + "' has no state named '" + defaultState + "'");
            }
            const Json& any = r.List("anyState");
            ReadContext::Scope a(ctx, "anyState");
            layer.anyState.resize(any.size());
            for (size_t t = 0; t < any.size(); ++t) {
                ReadContext::Scope item2(ctx, t);
                ReadTransition(any[t], *c, layer, true, layer.anyState[t], ctx);
            }
        }
    }
    // One slot per bone name across all clips, so that blending two states is slot against slot.
    for (AnimatorLayer& layer : c->layers)
        for (AnimatorState& s : layer.states) {
            if (!s.clip) continue;
            for (const BoneCurve& curve : s.clip->curves) {
                // The current size of boneNames is the next free slot, and emplace leaves a known
                // bone's slot unchanged. If the first clip has curves for Hips and Spine, they get
                // 0 and 1; a second clip with Spine and Head then gets the curveSlots 1 and 2.
                auto [it, added] = c->boneSlots_.emplace(curve.bone, static_cast<int>(c->boneNames.size()));
                if (added) {
                    // The three lists grow together, so one slot number is a valid index into each
                    // of them.
                    c->boneNames.push_back(curve.bone);
                    c->boneRotated.push_back(0);
                    c->bonePositioned.push_back(0);
                }
                const auto slot = static_cast<size_t>(it->second);
                // Or-ing keeps a flag at 1 once some clip has set it; a curve without rotation
                // keys adds nothing.
                c->boneRotated[slot] |= curve.rotation.empty() ? 0 : 1;
                c->bonePositioned[slot] |= curve.position.empty() ? 0 : 1;
                // One entry per curve, in the clip's own order, so curveSlots and the clip's
                // curves share an index.
                s.curveSlots.push_back(it->second);
            }
        }
    return c;
}

}  // namespace platform
