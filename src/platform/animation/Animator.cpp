// The animator's state machine, parameters, behaviours, events, poses and root motion.
#include "platform/animation/Animator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/animation/AnimationSystem.h"
#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ragdoll/Puppet.h"

namespace platform {
namespace {

// LastBone serves as the count, and the names below must stand in the enumeration's order: bones
// are looked up by casting the enum to an index.
constexpr size_t kBoneCount = static_cast<size_t>(HumanBodyBones::LastBone);
constexpr std::array<const char*, kBoneCount> kBoneNames = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",      "RightFoot",
    "Spine",         "Chest",        "Neck",          "Head",         "LeftShoulder",  "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",     "RightHand",     "LeftToes",      "RightToes",
    "LeftEye",       "RightEye",     "Jaw",           "UpperChest"};

// A transition that has run this long (seconds) counts as complete; fixed steps add up with rounding.
constexpr double kTimeEpsilon = 1e-6;

// Seconds into the clip at a normalized time: looping states wrap, others hold their last pose.
float ClipTime(const AnimatorState& s, double normalized) {
    // At normalized 2.25 a looping state is a quarter into its third play, so a clip of 1.2
    // seconds is read at 0.3. A state that does not loop is held at 1.0, the clip's end.
    const double fraction = s.loop ? normalized - std::floor(normalized) : std::min(normalized, 1.0);
    return static_cast<float>(fraction * s.ClipLength());
}

// Normalized time gained per second: with a state length of 2 seconds, a step of 0.02 moves the
// playhead by 0.01. A speed of 0 or less makes the state stand still.
double Rate(const AnimatorState& s) { return s.speed > 0 ? 1.0 / s.Length() : 0.0; }

// Whether the normalized interval (from, to] passes the exit time; below 1 it recurs at every whole play.
bool PassesExitTime(double from, double to, double exitTime) {
    if (to <= from) return false;
    if (exitTime >= 1) return from < exitTime && exitTime <= to;
    // k is the first play whose exit point lies strictly after from. With an exit time of 0.75 and
    // the interval 1.7 to 1.8, k is 1 and the point 1.75 is passed. Starting at 1.75 the next
    // point is 2.75, so two adjoining steps do not both report the same one.
    const double k = std::max(0.0, std::floor(from - exitTime) + 1);
    return exitTime + k <= to;
}

}  // namespace

const char* HumanBodyBoneName(HumanBodyBones bone) {
    const auto i = static_cast<size_t>(bone);
    return i < kBoneCount ? kBoneNames[i] : "";
}

void AnimatorBone::Describe(TypeBuilder<AnimatorBone>& r) {
    r.Field("bone", &AnimatorBone::bone).Field("path", &AnimatorBone::path);
}

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("bones", &Animator::bones)
        .Field("speed", &Animator::speed)
        .Range(0, 100)
        .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
}

// --- run-time state ---

struct Animator::Playhead {
    int state = -1;
    double time = 0;     // normalized, after this step's advance
    double prev = 0;     // normalized, before it
    bool fresh = false;  // entered in this step: its start time counts for events and root motion
};

namespace {

// The field that matches type carries the value; Bool and Trigger share b. The entries keep the
// order of the controller's parameters, because a transition's condition refers to its parameter
// by index, not by hash.
struct ParameterValue {
    int32_t hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float f = 0;
    int32_t i = 0;
    bool b = false;
};

// A Play or CrossFade waiting for the layer's next step. A layer holds one, so a second request
// before that step replaces the first.
struct StateRequest {
    enum class Kind { None, Play, CrossFade } kind = Kind::None;
    int state = 0;
    float a = 0;  // Play: normalized time; CrossFade: normalized duration
    float offset = 0;
    float transitionTime = 0;
};

struct BonePose {
    Quaternion rotation;
    Vector3 position;
};

// Slerps gathered and run four at a time (Quaternion::Slerp4, the same to the bit as one by one). A result is
// written where it goes when its four are run, or at Run: nothing may read it in between, and nothing else write
// there (a clip has one curve a bone; the loader refuses a second).
class SlerpBatch {
public:
    // The inputs are copied, so out may point at the rotation that a came from, as the blends in
    // WritePoses do. The fourth entry runs the batch at once; fewer stay unwritten until Run.
    void Add(Quaternion a, Quaternion b, float t, Quaternion* out) {
        a_[n_] = a;
        b_[n_] = b;
        t_[n_] = t;
        out_[n_] = out;
        if (++n_ == 4) Run();
    }
    void Run() {
        if (n_ == 0) return;
        for (int i = n_; i < 4; ++i) a_[i] = b_[i] = Quaternion::Identity(), t_[i] = 0;  // idle lanes
        Quaternion result[4];
        Quaternion::Slerp4(a_, b_, t_, result);
        for (int i = 0; i < n_; ++i) *out_[i] = result[i];
        n_ = 0;
    }

private:
    Quaternion a_[4], b_[4];
    float t_[4];
    Quaternion* out_[4];
    int n_ = 0;
};

}  // namespace

struct Animator::Runtime {
    struct Layer {
        Playhead current, next;
        bool inTransition = false;
        bool enterPending = true;  // the default state's OnStateEnter comes with the first step
        double elapsed = 0;        // seconds into the transition
        double duration = 0;       // seconds the transition lasts
        float weight = 1;
        StateRequest request;
        std::vector<int> behaviourStart;  // per state: first behaviour index; one extra entry at the end
    };

    // Compared with the assigned controller to notice a change. The shared pointer below keeps
    // that controller alive, which decls and the state names given out by InfoOf point into.
    const AnimatorController* built = nullptr;
    std::shared_ptr<AnimatorController> hold;
    std::vector<ParameterValue> parameters;
    std::vector<Layer> layers;
    std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;
    std::vector<const AnimatorBehaviourDecl*> decls;  // per behaviour
    // Set while Step runs. It bars Ensure from rebuilding, since a behaviour may assign another
    // controller while the layers and behaviours are being walked.
    bool stepping = false;
    bool resetPending = false;
    bool wasDisabled = false;

    bool bonesBound = false;
    std::vector<ObjectHandle> boneHandles;  // per controller bone slot
    // One entry per controller bone slot: rest is the pose found at binding, poseA and poseB
    // belong to a layer's current and next state, and out gathers the layers.
    std::vector<BonePose> rest, poseA, poseB, out;
    std::vector<uint8_t> keyed;
    bool humanBound = false;
    std::array<ObjectHandle, kBoneCount> humanBones{};
    ComponentCache<Puppet> puppet;  // asked every step

    // A hash found with another type counts as missing, so SetFloat on an Int parameter changes
    // nothing.
    ParameterValue* Find(int32_t hash, AnimatorParameterType type) {
        for (auto& p : parameters)
            if (p.hash == hash) return p.type == type ? &p : nullptr;
        return nullptr;
    }
    float TransitionWeight(const Layer& l) const {
        if (!l.inTransition) return 0;
        return l.duration <= 0 ? 1.0f : static_cast<float>(std::clamp(l.elapsed / l.duration, 0.0, 1.0));
    }
};

Animator::Animator() : rt_(std::make_unique<Runtime>()) {}
Animator::~Animator() = default;

// Builds on first use and again after the controller has changed, so parameters can be set before
// Awake. Being const does not prevent this, as only the pointer rt_ is const, not the Runtime
// behind it. During a step the old build stays in use.
Animator::Runtime& Animator::Ensure() const {
    Runtime& r = *rt_;
    if (r.built != controller.get() && !r.stepping) Build(r);
    return r;
}

void Animator::Build(Runtime& r) const {
    r.behaviours.clear();
    r.decls.clear();
    r.layers.clear();
    r.parameters.clear();
    r.hold = controller.shared();
    r.built = r.hold.get();
    r.bonesBound = false;
    r.boneHandles.clear();
    if (!r.built) return;
    const AnimatorController& c = *r.built;
    r.layers.resize(c.layers.size());
    for (size_t li = 0; li < c.layers.size(); ++li) {
        // The behaviours of all layers lie in one list. If the first layer's states have 2, 0 and
        // 1 behaviours, the starts are 0, 2, 2 and the closing 3, so the second state's range is
        // empty.
        auto& starts = r.layers[li].behaviourStart;
        for (const AnimatorState& s : c.layers[li].states) {
            starts.push_back(static_cast<int>(r.behaviours.size()));
            for (const AnimatorBehaviourDecl& decl : s.behaviours) {
                // An animator gets instances of its own. When reading the fields fails, the error
                // is logged and the instance is still added, which keeps the indices of
                // behaviours, decls and starts in step.
                auto instance = decl.type->create();
                try {
                    ReadContext ctx(c.path, AssetDatabase::CurrentOrNull());
                    ReadFields(*decl.type->info, decl.type->fieldsOf(*instance), *decl.fields, ctx);
                } catch (const std::exception& e) {
                    // The fields were checked when the controller loaded; this is a field that needs assets.
                    Log::Error(c.path + ": " + decl.jsonPath + ": " + e.what());
                }
                r.behaviours.push_back(std::move(instance));
                r.decls.push_back(&decl);
            }
        }
        starts.push_back(static_cast<int>(r.behaviours.size()));
    }
    const size_t slots = c.boneNames.size();
    r.rest.assign(slots, {});
    r.poseA.assign(slots, {});
    r.poseB.assign(slots, {});
    r.out.assign(slots, {});
    r.keyed.assign(slots, 0);
    ResetState(r);
}

// Returns parameters, playheads and weights to the controller's defaults but keeps the behaviour
// instances with whatever their members hold. The states left get no OnStateExit, a waiting
// request is dropped, and the default state is entered again with the next step.
void Animator::ResetState(Runtime& r) const {
    r.resetPending = false;
    if (!r.built) return;
    const AnimatorController& c = *r.built;
    r.parameters.clear();
    for (const AnimatorParameter& p : c.parameters)
        r.parameters.push_back({p.hash, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    for (size_t li = 0; li < c.layers.size(); ++li) {
        Runtime::Layer& l = r.layers[li];
        l.current = {c.layers[li].defaultState, 0, 0, true};
        l.next = {};
        l.inTransition = false;
        l.enterPending = true;
        l.elapsed = l.duration = 0;
        l.weight = li == 0 ? 1.0f : c.layers[li].weight;
        l.request = {};
    }
}

const std::vector<std::unique_ptr<StateMachineBehaviour>>& Animator::Behaviours() const { return Ensure().behaviours; }

// --- lifecycle ---

void Animator::Awake() { Ensure(); }

void Animator::OnEnable() {
    gameObject().world().GetSystem<AnimationSystem>().Add(*this);
    Runtime& r = *rt_;
    if (r.wasDisabled && !keepAnimatorStateOnDisable) {
        // As the common engines do: a re-enabled animator starts over and finds its bones again.
        if (r.stepping) {
            // Enabled again from within its own step, for instance by an event: a reset now would
            // change the playheads under StepLayer, so the next Step does it first.
            r.resetPending = true;
        } else {
            ResetState(r);
            // The bones are looked up again, but the old handles stay: BindBones compares against
            // them to keep the rest poses of bones it already knew.
            r.bonesBound = r.humanBound = false;
        }
    }
}

void Animator::OnDisable() {
    rt_->wasDisabled = true;
    if (auto* system = gameObject().world().FindSystem<AnimationSystem>()) system->Remove(*this);
}

void Animator::OnDestroy() {
    if (auto* system = gameObject().world().FindSystem<AnimationSystem>()) system->Remove(*this);
}

// --- parameters ---

void Animator::SetBool(int32_t hash, bool value) {
    if (auto* p = Ensure().Find(hash, AnimatorParameterType::Bool)) p->b = value;
}
// Also reads a trigger, which stays true until a transition with it as a condition starts,
// ResetTrigger clears it or the state is reset. An unknown hash reads as false.
bool Animator::GetBool(int32_t hash) const {
    Runtime& r = Ensure();
    for (const auto& p : r.parameters)
        if (p.hash == hash)
            return (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) && p.b;
    return false;
}
void Animator::SetInteger(int32_t hash, int32_t value) {
    if (auto* p = Ensure().Find(hash, AnimatorParameterType::Int)) p->i = value;
}
int32_t Animator::GetInteger(int32_t hash) const {
    auto* p = Ensure().Find(hash, AnimatorParameterType::Int);
    return p ? p->i : 0;
}
void Animator::SetFloat(int32_t hash, float value) {
    if (auto* p = Ensure().Find(hash, AnimatorParameterType::Float)) p->f = value;
}
float Animator::GetFloat(int32_t hash) const {
    auto* p = Ensure().Find(hash, AnimatorParameterType::Float);
    return p ? p->f : 0.0f;
}
void Animator::SetTrigger(int32_t hash) {
    if (auto* p = Ensure().Find(hash, AnimatorParameterType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(int32_t hash) {
    if (auto* p = Ensure().Find(hash, AnimatorParameterType::Trigger)) p->b = false;
}
bool Animator::HasParameter(int32_t hash) const {
    for (const auto& p : Ensure().parameters)
        if (p.hash == hash) return true;
    return false;
}

// --- state requests and queries ---

void Animator::Request(int32_t stateHash, std::string_view name, int layer, bool fade, float a, float offset,
                       float transitionTime) {
    // Checks the target and files the request; nothing plays until the layer's next StepLayer, so
    // the state queries still show the old state right after the call. A request that fails is
    // logged and leaves an earlier one standing.
    Runtime& r = Ensure();
    auto fail = [&](const std::string& problem) { Log::Info("Animator on '" + this->name() + "': " + problem); };
    if (!r.built) return fail("no controller to play");
    const AnimatorController& c = *r.built;
    int state = -1;
    if (layer < 0) {
        for (size_t li = 0; li < c.layers.size() && state < 0; ++li)
            if ((state = c.FindState(static_cast<int>(li), stateHash)) >= 0) layer = static_cast<int>(li);
    } else if (static_cast<size_t>(layer) >= c.layers.size()) {
        return fail("no layer " + std::to_string(layer));
    } else {
        state = c.FindState(layer, stateHash);
    }
    if (state < 0)
        return fail(name.empty() ? "no state with the hash " + std::to_string(stateHash)
                                 : "no state named '" + std::string(name) + "'");
    StateRequest& q = r.layers[static_cast<size_t>(layer)].request;
    q.kind = fade ? StateRequest::Kind::CrossFade : StateRequest::Kind::Play;
    q.state = state;
    // For a cross-fade, a is a share of the destination state's length and may exceed 1; for Play
    // it is the start time. transitionTime is a share of the fade itself, hence the limit of 1.
    q.a = std::max(0.0f, a);
    q.offset = std::max(0.0f, offset);
    q.transitionTime = std::clamp(transitionTime, 0.0f, 1.0f);
    const AnimationSystem* system = fade ? gameObject().world().FindSystem<AnimationSystem>() : nullptr;
    if (system && system->onCrossFade) {
        const std::string& stateName = c.layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].name;
        gameObject().world().Guard("onCrossFade", this, [&] { system->onCrossFade(*this, stateName); });
    }
}

void Animator::CrossFade(int32_t stateHash, float normalizedDuration, int layer, float normalizedTimeOffset,
                         float normalizedTransitionTime) {
    Request(stateHash, {}, layer, true, normalizedDuration, normalizedTimeOffset, normalizedTransitionTime);
}
void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float normalizedTimeOffset,
                         float normalizedTransitionTime) {
    Request(StringToHash(stateName), stateName, layer, true, normalizedDuration, normalizedTimeOffset,
            normalizedTransitionTime);
}
void Animator::Play(int32_t stateHash, int layer, float normalizedTime) {
    Request(stateHash, {}, layer, false, normalizedTime, 0, 0);
}
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Request(StringToHash(stateName), stateName, layer, false, normalizedTime, 0, 0);
}

AnimatorStateInfo Animator::InfoOf(const Runtime& r, int layer, const Playhead& p) const {
    AnimatorStateInfo info;
    if (!r.built || p.state < 0) return info;
    const AnimatorState& s = r.built->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(p.state)];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.shortNameHash;
    info.normalizedTime = static_cast<float>(p.time);
    info.length = s.Length();
    info.speed = s.speed;
    info.loop = s.loop;
    info.name = &s.name;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const Runtime& r = Ensure();
    if (layer < 0 || static_cast<size_t>(layer) >= r.layers.size()) return {};
    return InfoOf(r, layer, r.layers[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    const Runtime& r = Ensure();
    if (layer < 0 || static_cast<size_t>(layer) >= r.layers.size()) return {};
    const Runtime::Layer& l = r.layers[static_cast<size_t>(layer)];
    return l.inTransition ? InfoOf(r, layer, l.next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    const Runtime& r = Ensure();
    return layer >= 0 && static_cast<size_t>(layer) < r.layers.size() &&
           r.layers[static_cast<size_t>(layer)].inTransition;
}

bool Animator::HasState(int layer, int32_t stateHash) const {
    const Runtime& r = Ensure();
    return r.built && r.built->FindState(layer, stateHash) >= 0;
}

int Animator::layerCount() const { return static_cast<int>(Ensure().layers.size()); }

int Animator::GetLayerIndex(std::string_view layerName) const {
    const Runtime& r = Ensure();
    if (!r.built) return -1;
    for (size_t i = 0; i < r.built->layers.size(); ++i)
        if (r.built->layers[i].name == layerName) return static_cast<int>(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    const Runtime& r = Ensure();
    if (layer < 0 || static_cast<size_t>(layer) >= r.layers.size()) return 0;
    return r.layers[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    Runtime& r = Ensure();
    if (layer <= 0 || static_cast<size_t>(layer) >= r.layers.size()) return;
    r.layers[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// --- bones ---

void Animator::BindBones(Runtime& r) const {
    // The flag is set even when some names are not found, so Step does not search the hierarchy
    // again every frame. A bone added later needs Rebind.
    r.bonesBound = true;
    if (!r.built) return;
    const AnimatorController& c = *r.built;
    const size_t slots = c.boneNames.size();
    std::vector<ObjectHandle> previous = std::move(r.boneHandles);
    r.boneHandles.assign(slots, {});
    // Depth first, nearer children first, so the first object of a name wins as in the bone map lookups.
    std::vector<Transform*> stack(transform().children().rbegin(), transform().children().rend());
    // Children are pushed in reverse so that the first child is popped first. An object being
    // destroyed is skipped with everything below it, which leaves its slot free for another of the
    // same name.
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject().IsDestroying()) continue;
        const int slot = c.FindBoneSlot(t->gameObject().name());
        if (slot >= 0 && r.boneHandles[static_cast<size_t>(slot)].IsNull()) {
            const auto s = static_cast<size_t>(slot);
            r.boneHandles[s] = t->Handle();
            // A bone bound before keeps the rest pose it had then, not the pose the animation left it in.
            if (s >= previous.size() || !(previous[s] == t->Handle()))
                r.rest[s] = {t->localRotation(), t->localPosition()};
        }
        const auto& children = t->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
}

// Fills the map behind GetBoneTransform, apart from the controller's bone slots. Paths in bones go
// first; a bone without an entry, or whose path leads nowhere or to the animator itself, is then
// searched by its standard name.
void Animator::BindHumanBones(Runtime& r) const {
    r.humanBound = true;
    r.humanBones.fill({});
    for (const AnimatorBone& entry : bones) {
        const auto i = static_cast<size_t>(entry.bone);
        if (i >= kBoneCount) continue;
        Transform* t = transform().Find(entry.path);
        if (!t || t == &transform()) {
            Log::Info("Animator on '" + name() + "': no object at the bone path '" + entry.path + "' for " +
                      kBoneNames[i]);
            continue;
        }
        r.humanBones[i] = t->Handle();
    }
    // Bones the map leaves out: the first descendant of that name, depth first.
    for (size_t i = 0; i < kBoneCount; ++i) {
        if (!r.humanBones[i].IsNull()) continue;
        if (Transform* t = transform().FindDescendant(kBoneNames[i])) r.humanBones[i] = t->Handle();
    }
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    const auto i = static_cast<size_t>(bone);
    if (i >= kBoneCount) return nullptr;
    // Reads rt_ directly, since the human bones do not depend on the controller. Handles are kept
    // and resolved anew on each call, so no raw pointer outlives it.
    Runtime& r = *rt_;
    if (!r.humanBound) BindHumanBones(r);
    return static_cast<Transform*>(gameObject().world().Resolve(r.humanBones[i]));
}

void Animator::Rebind() {
    Runtime& r = Ensure();
    BindBones(r);
    BindHumanBones(r);
}

// --- the step ---

void Animator::Step(float deltaTime) {
    Runtime& r = Ensure();
    if (!r.built) return;
    if (r.resetPending) {
        ResetState(r);
        r.bonesBound = r.humanBound = false;
    }
    if (!r.bonesBound) BindBones(r);
    // Held at 0 or above, so time does not run backwards and each step's interval goes forward.
    // With dt at 0, requests are still carried out and behaviours still called.
    const float dt = std::max(0.0f, deltaTime * std::max(0.0f, speed));
    r.stepping = true;
    const int layers = static_cast<int>(r.layers.size());
    // Layers step in order, so a request that a behaviour of layer 0 makes for layer 1 is carried
    // out in this same step, while one for its own layer waits for the next.
    for (int li = 0; li < layers; ++li) StepLayer(r, li, dt);
    for (int li = 0; li < layers; ++li) {
        Runtime::Layer& l = r.layers[static_cast<size_t>(li)];
        // Events wait until all layers have stepped. The source of a completed transition has
        // fired its own in StepLayer and is no longer in current, so they do not fire twice. fresh
        // is cleared afterwards, as events at the start time depend on it.
        FireEvents(r, li, l.current);
        if (l.inTransition) FireEvents(r, li, l.next);
        l.current.fresh = l.next.fresh = false;
    }
    // A dead ragdoll moves its bones by physics: the animation no longer drives them.
    const Puppet* puppet = r.puppet.Get(gameObject());
    // Asked after behaviours and events, so a puppet they switch over in this step already keeps
    // its bones. States and events go on either way.
    if (!puppet || !puppet->DrivesBones()) {
        WritePoses(r);
        if (applyRootMotion) ApplyRootMotion(r);
    }
    r.stepping = false;
}

void Animator::StepLayer(Runtime& r, int li, float dt) {
    const AnimatorLayer& def = r.built->layers[static_cast<size_t>(li)];
    Runtime::Layer& l = r.layers[static_cast<size_t>(li)];
    // Taken out before any behaviour runs: a Play or CrossFade called from OnStateEnter or
    // OnStateExit below goes into the emptied slot and survives to the next step.
    const StateRequest request = l.request;
    l.request = {};
    bool currentEntered = false, nextEntered = false;

    // 1. Transition start.
    if (l.enterPending) {
        l.enterPending = false;
        // Played before the first step, the default state never starts.
        const bool played = request.kind == StateRequest::Kind::Play;
        // A Play starts right in the requested state at its normalized time. A CrossFade still
        // enters the default state at 0, because the fade needs a source.
        l.current =
            played ? Playhead{request.state, request.a, request.a, true} : Playhead{def.defaultState, 0, 0, true};
        Call(r, li, l.current, 0);
        currentEntered = true;
        if (request.kind == StateRequest::Kind::CrossFade) {
            BeginTransition(r, li, request.state, request.a * def.states[static_cast<size_t>(request.state)].Length(),
                            request.offset, request.transitionTime);
            nextEntered = true;
        }
    } else if (request.kind == StateRequest::Kind::Play) {
        // An immediate switch ends a running transition too, so its source and destination both
        // get their exit before the new state enters.
        Call(r, li, l.current, 2);
        if (l.inTransition) Call(r, li, l.next, 2);
        l.inTransition = false;
        l.current = {request.state, request.a, request.a, true};
        Call(r, li, l.current, 0);
        currentEntered = true;
    } else if (request.kind == StateRequest::Kind::CrossFade) {
        // A fade over a running fade: the source is left at once and the half-blended destination
        // becomes the new source. So a layer blends no more than two states.
        if (l.inTransition) {
            Call(r, li, l.current, 2);
            l.current = l.next;
            l.inTransition = false;
        }
        BeginTransition(r, li, request.state, request.a * def.states[static_cast<size_t>(request.state)].Length(),
                        request.offset, request.transitionTime);
        nextEntered = true;
    }
    // The controller's own transitions are looked at only when no fade runs and no request came
    // in, so a request wins over them in its step.
    if (!l.inTransition && request.kind == StateRequest::Kind::None) {
        if (const AnimatorTransition* t = Evaluate(r, li, dt)) {
            // Only the triggers of the transition taken are used up; those of other transitions
            // stay set for later steps.
            for (const AnimatorCondition& c : t->conditions)
                if (r.parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                    r.parameters[static_cast<size_t>(c.parameter)].b = false;
            const AnimatorState& dest = def.states[static_cast<size_t>(t->destination)];
            // A duration that is not fixed is a share of the destination's length: 0.25 into a
            // state of 2 seconds fades for 0.5 seconds.
            const float seconds = t->fixedDuration ? t->duration : t->duration * dest.Length();
            BeginTransition(r, li, t->destination, seconds, t->offset, 0);
            nextEntered = true;
        }
    }

    // 2. Advance.
    auto advance = [&](Playhead& p) {
        p.prev = p.time;
        p.time += dt * Rate(def.states[static_cast<size_t>(p.state)]);
    };
    advance(l.current);
    if (l.inTransition) {
        advance(l.next);
        l.elapsed += dt;
    }
    // A duration of 0 completes in the step it starts, even with dt at 0: the destination enters,
    // the source exits, and the destination is current before poses are written.
    const bool completes = l.inTransition && l.elapsed >= l.duration - kTimeEpsilon;

    // 3. Updates, then 4. completion.
    if (!currentEntered && !completes) Call(r, li, l.current, 1);
    if (l.inTransition && !nextEntered) Call(r, li, l.next, 1);
    if (completes) {
        // The source's events up to this moment belong before its exit: an exit behaviour that clears what an
        // event set (an attack flag, say) must have the last word.
        FireEvents(r, li, l.current);
        Call(r, li, l.current, 2);
        l.current = l.next;
        l.next = {};
        l.inTransition = false;
    }
}

// elapsed is a share, not seconds: 0.5 with a fade of 0.4 seconds starts it 0.2 seconds in.
// OnStateEnter comes last, when IsInTransition already reports the fade.
void Animator::BeginTransition(Runtime& r, int li, int state, float seconds, float offset, float elapsed) {
    Runtime::Layer& l = r.layers[static_cast<size_t>(li)];
    l.next = {state, offset, offset, true};
    l.duration = std::max(0.0f, seconds);
    l.elapsed = elapsed * l.duration;
    l.inTransition = true;
    Call(r, li, l.next, 0);
}

// Picks the first transition that may start, in the controller's order: those from any state,
// which are tried without regard to exit time, then those of the current state.
const AnimatorTransition* Animator::Evaluate(Runtime& r, int li, float dt) const {
    const AnimatorLayer& def = r.built->layers[static_cast<size_t>(li)];
    const Playhead& p = r.layers[static_cast<size_t>(li)].current;
    for (const AnimatorTransition& t : def.anyState) {
        if (t.destination == p.state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(r, t)) return &t;
    }
    const AnimatorState& s = def.states[static_cast<size_t>(p.state)];
    // The same sum that advance makes afterwards, so an exit point within the interval about to be
    // covered starts the fade in this step, not one late.
    const double to = p.time + dt * Rate(s);
    for (const AnimatorTransition& t : s.transitions) {
        if (t.hasExitTime && !PassesExitTime(p.time, to, t.exitTime)) continue;
        if (ConditionsHold(r, t)) return &t;
    }
    return nullptr;
}

// All conditions must hold, and an empty list does, so a transition may rest on its exit time
// alone.
bool Animator::ConditionsHold(const Runtime& r, const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const ParameterValue& p = r.parameters[static_cast<size_t>(c.parameter)];
        const float value = p.type == AnimatorParameterType::Float ? p.f : static_cast<float>(p.i);
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                holds = p.b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !p.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = value > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = value < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = p.i == static_cast<int32_t>(c.threshold);
                break;
            case AnimatorConditionMode::NotEqual:
                holds = p.i != static_cast<int32_t>(c.threshold);
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Runs the behaviours of the playhead's state: which is 0 for enter, 1 for update and anything
// else for exit. The info is filled once before the loop, so behaviours of one state see the same
// values.
void Animator::Call(Runtime& r, int li, const Playhead& p, int which) {
    const auto& starts = r.layers[static_cast<size_t>(li)].behaviourStart;
    const int begin = starts[static_cast<size_t>(p.state)], end = starts[static_cast<size_t>(p.state) + 1];
    if (begin == end) return;
    const AnimatorStateInfo info = InfoOf(r, li, p);
    World& world = gameObject().world();
    for (int i = begin; i < end; ++i) {
        StateMachineBehaviour& b = *r.behaviours[static_cast<size_t>(i)];
        const AnimatorBehaviourDecl& decl = *r.decls[static_cast<size_t>(i)];
        switch (which) {
            case 0:
                world.Guard(decl.enterWhere, this, [&] { b.OnStateEnter(*this, info, li); });
                break;
            case 1:
                world.Guard(decl.updateWhere, this, [&] { b.OnStateUpdate(*this, info, li); });
                break;
            default:
                world.Guard(decl.exitWhere, this, [&] { b.OnStateExit(*this, info, li); });
                break;
        }
    }
}

void Animator::FireEvents(Runtime& r, int li, const Playhead& p) {
    const AnimatorState& s = r.built->layers[static_cast<size_t>(li)].states[static_cast<size_t>(p.state)];
    if (!s.clip || s.clip->events.empty()) return;
    const double from = p.prev, to = p.time;
    // A playhead that did not move fires nothing, or an event at its position would repeat each
    // frame. One just entered may, so an event at 0 fires even with dt at 0.
    if (to < from || (to == from && !p.fresh)) return;
    const double length = s.clip->length;
    World& world = gameObject().world();
    auto fire = [&](const AnimationEvent& e) {
        if (const AnimationSystem* system = world.FindSystem<AnimationSystem>(); system && system->onEvent)
            world.Guard("onEvent", this, [&] { system->onEvent(*this, e.function, e.stringParameter); });
        world.Guard(e.where, this, [&] { world.SendMessage(gameObject(), e.function, e.stringParameter); });
    };
    // Each event sits at k + time / length in play k; it fires when this step's interval holds that point.
    const double firstPlay = s.loop ? std::floor(from) : 0;
    const double lastPlay = s.loop ? std::min(std::floor(to), firstPlay + 1000) : 0;  // a bound for absurd steps
    // For a looping state going from 0.9 to 1.1, plays 0 and 1 are searched: an event at 0.95 of
    // the clip fires in play 0, then one at the very start in play 1, at 1.0.
    for (double k = firstPlay; k <= lastPlay; ++k)
        for (const AnimationEvent& e : s.clip->events) {
            const double at = k + e.time / length;
            // The start is left out and the end included, so an event on the border between two
            // steps fires in the first. A fresh state has no earlier step to cover its start, so
            // there it is included.
            if ((p.fresh ? at >= from : at > from) && at <= to) fire(e);
        }
}

// Samples the clips over the rest pose, blends current and next by the transition's weight, and
// lays the layers over one another in out. The objects are touched last, so a bone moved by
// several layers is written once.
void Animator::WritePoses(Runtime& r) {
    const AnimatorController& c = *r.built;
    const size_t slots = c.boneNames.size();
    if (slots == 0) return;
    SlerpBatch slerps;
    // A state without a clip, and bones or channels without keys, keep the rest values copied in
    // before. Rotations may still wait in slerps when this returns, while positions are written at
    // once.
    auto sample = [&](int li, const Playhead& p, std::vector<BonePose>& pose) {
        const AnimatorState& s = c.layers[static_cast<size_t>(li)].states[static_cast<size_t>(p.state)];
        if (!s.clip) return;
        const float t = ClipTime(s, p.time);
        for (size_t i = 0; i < s.clip->curves.size(); ++i) {
            const BoneCurve& curve = s.clip->curves[i];
            const auto slot = static_cast<size_t>(s.curveSlots[i]);
            if (!curve.rotation.empty()) {
                Quaternion a, b;
                float between;
                if (RotationKeysAround(curve.rotation, t, a, b, between))
                    slerps.Add(a, b, between, &pose[slot].rotation);
                else
                    pose[slot].rotation = a;
            }
            if (!curve.position.empty()) pose[slot].position = SamplePosition(curve.position, t);
            // Both states of a transition mark the same list, so a bone keyed in just one of them
            // is blended between its animation and its rest pose.
            r.keyed[slot] = 1;
        }
    };
    for (size_t li = 0; li < r.layers.size(); ++li) {
        const Runtime::Layer& l = r.layers[li];
        const float layerWeight = li == 0 ? 1.0f : l.weight;
        if (layerWeight <= 0) continue;
        std::fill(r.keyed.begin(), r.keyed.end(), 0);
        std::copy(r.rest.begin(), r.rest.end(), r.poseA.begin());
        sample(static_cast<int>(li), l.current, r.poseA);
        if (l.inTransition) {
            std::copy(r.rest.begin(), r.rest.end(), r.poseB.begin());
            sample(static_cast<int>(li), l.next, r.poseB);
            // The sampled rotations must be in place before the loop below takes them as inputs.
            slerps.Run();
            const float w = r.TransitionWeight(l);
            for (size_t s = 0; s < slots; ++s) {
                if (!r.keyed[s]) continue;
                slerps.Add(r.poseA[s].rotation, r.poseB[s].rotation, w, &r.poseA[s].rotation);
                r.poseA[s].position = Vector3::Lerp(r.poseA[s].position, r.poseB[s].position, w);
            }
        }
        slerps.Run();
        if (li == 0) {
            // The first layer writes every bone of the controller: those its states leave alone go to rest.
            std::copy(r.poseA.begin(), r.poseA.end(), r.out.begin());
            continue;
        }
        for (size_t s = 0; s < slots; ++s) {
            if (!r.keyed[s]) continue;
            // Mixes towards this layer's pose: a weight of 0.5 goes halfway, and 1 replaces what
            // the layers below gave.
            slerps.Add(r.out[s].rotation, r.poseA[s].rotation, layerWeight, &r.out[s].rotation);
            r.out[s].position = Vector3::Lerp(r.out[s].position, r.poseA[s].position, layerWeight);
        }
        slerps.Run();
    }
    World& world = gameObject().world();
    for (size_t s = 0; s < slots; ++s) {
        auto* t = static_cast<Transform*>(world.Resolve(r.boneHandles[s]));
        if (!t) continue;
        // Rotation and position are each written only where the controller marks the slot, so an
        // unmarked channel is left to whatever else moves the bone.
        if (c.boneRotated[s]) t->SetLocalRotation(r.out[s].rotation);
        if (c.bonePositioned[s]) t->SetLocalPosition(r.out[s].position);
    }
}

// Adds the movement of this step to the object's position instead of setting a position, so moves
// made by other code are kept. The base layer alone counts.
void Animator::ApplyRootMotion(Runtime& r) {
    const AnimatorLayer& def = r.built->layers[0];
    const Runtime::Layer& l = r.layers[0];
    auto delta = [&](const Playhead& p) -> Vector3 {
        const AnimatorState& s = def.states[static_cast<size_t>(p.state)];
        if (!s.clip || s.clip->rootMotion.empty()) return {};
        const AnimationClip& clip = *s.clip;
        if (!s.loop) {
            const auto at = [&](double n) {
                return clip.RootOffset(static_cast<float>(std::min(n, 1.0) * clip.length));
            };
            return at(p.time) - at(p.prev);
        }
        // Whole plays passed in between each add the clip's full displacement.
        const double plays = std::floor(p.time) - std::floor(p.prev);
        // From 0.9 to 1.1 on a loop that moves evenly by 0.8, the offset goes from 0.72 to 0.08,
        // which is -0.64; one whole play adds 0.8, and the object moves 0.16.
        const Vector3 full = clip.RootOffset(clip.length) - clip.RootOffset(0);
        return clip.RootOffset(ClipTime(s, p.time)) - clip.RootOffset(ClipTime(s, p.prev)) +
               full * static_cast<float>(plays);
    };
    Vector3 d = delta(l.current);
    // Mixed with the same weight as the poses, so the speed changes over together with what the
    // bones show.
    if (l.inTransition) d = Vector3::Lerp(d, delta(l.next), r.TransitionWeight(l));
    if (d == Vector3{}) return;
    Transform& self = transform();
    // The offset is in the object's own axes, so the rotation is applied before it is added.
    self.SetPosition(self.position() + self.rotation() * d);
}

}  // namespace platform
