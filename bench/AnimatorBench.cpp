// Cost of one animation-phase step for a match's two fighters: 20-bone models, a 10-state controller that keeps
// cross-fading through its attacks, behaviours on most states, clip events delivered to a receiver. And the slerp
// the sampling and blending run for every bone, one at a time and four at a time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/content/Fields.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Writes a small set of JSON clips and one controller to a temporary folder, loads them through an
// asset database, puts two fighters in a world and times the animation system's step alone. On the
// way, the animator calls BenchBoolState as states change and BenchReceiver as clip events fire;
// both write bools back to the animator and bump these two counters, which sum over both fighters.
// Types must be registered and the files written before MakeFighter loads the controller. The
// slerp benchmarks stand apart and share only SlerpInputs.
long gEnters = 0, gEvents = 0;  // evidence that the measured frames fade and fire events

// Like the game's bool-setting behaviour: a write on enter, a timed write in update, a reset on exit.
class BenchBoolState : public platform::StateMachineBehaviour {
public:
    // These names are the keys a state's "fields" object uses in the controller JSON. The flag
    // sent is left out because it is run-time state, not content.
    static void Describe(platform::TypeBuilder<BenchBoolState>& t) {
        t.Field("param", &BenchBoolState::param).Field("time", &BenchBoolState::time);
    }
    void OnStateEnter(platform::Animator& a, const platform::AnimatorStateInfo&, int) override {
        a.SetBool(param, true);
        // Rearms the timed write, so each visit to the state can make it once more.
        sent = false;
        ++gEnters;
    }
    void OnStateUpdate(platform::Animator& a, const platform::AnimatorStateInfo& s, int) override {
        // The flag limits the write to one per enter, however many updates follow. With the
        // default 0.25, a 0.6 s attack clip passes the mark after 0.15 s.
        if (!sent && s.normalizedTime > time) {
            a.SetBool("IsRight", true);
            sent = true;
        }
    }
    void OnStateExit(platform::Animator& a, const platform::AnimatorStateInfo&, int) override {
        // The attacks and Dodge all use the same param, so after a change between two of them its
        // value depends on whether this exit or the next state's enter ran last.
        a.SetBool(param, false);
    }
    std::string param;
    float time = 0.25f;
    bool sent = false;
};

// Like the game's event relay: the event's argument names a bool it writes.
class BenchReceiver : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<BenchReceiver>& t) {
        // The operation names must match the "function" strings that Clip writes into its events.
        t.Operation("IOnActivateWeapon", &BenchReceiver::Activate)
            .Operation("IOnDeactivateWeapon", &BenchReceiver::Deactivate);
    }
    void Activate(const std::string& arg) {
        Animator().SetBool(arg, true);
        // Activate and Deactivate both count, so an attack that plays past both of its events adds
        // two.
        ++gEvents;
    }
    void Deactivate(const std::string& arg) {
        Animator().SetBool(arg, false);
        ++gEvents;
    }
    // Looked up on every event, and dereferenced directly: the receiver needs an Animator on its
    // own object, which MakeFighter gives it.
    platform::Animator& Animator() { return *gameObject().GetComponent<platform::Animator>(); }
};

// Parallel to kParents: entry b there names the parent of entry b here, so RightShoulder at index
// 10 hangs from UpperChest. A parent must come before its children, and the loops in Clip and
// MakeFighter count on exactly 20 entries.
constexpr const char* kBones[] = {"Hips",          "Spine",         "Chest",         "UpperChest",    "Neck",
                                  "Head",          "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm",  "LeftHand",
                                  "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand",     "LeftUpperLeg",
                                  "LeftLowerLeg",  "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot"};
constexpr const char* kParents[] = {"",
                                    "Hips",
                                    "Spine",
                                    "Chest",
                                    "UpperChest",
                                    "Neck",
                                    "UpperChest",
                                    "LeftShoulder",
                                    "LeftUpperArm",
                                    "LeftLowerArm",
                                    "UpperChest",
                                    "RightShoulder",
                                    "RightUpperArm",
                                    "RightLowerArm",
                                    "Hips",
                                    "LeftUpperLeg",
                                    "LeftLowerLeg",
                                    "Hips",
                                    "RightUpperLeg",
                                    "RightLowerLeg"};

// Every bone keyed with five rotations, the hips with positions too, root motion, and two weapon events on attacks.
Json Clip(int index, float length, bool loop, bool events) {
    Json bones = Json::array();
    for (int b = 0; b < 20; ++b) {
        Json rotation = Json::array();
        // Keys sit at quarters of the clip: for 0.6 s at 0, 0.15, 0.3, 0.45 and 0.6. The first
        // angle cycles through 0 to 40 in steps of 10, shifted by bone and clip index, so
        // neighbouring bones and successive clips differ and a fade blends unlike poses. Bone 0 of
        // clip 1 gets 10, 20, 30, 40, 0.
        for (int k = 0; k < 5; ++k)
            rotation.push_back(
                {{"time", length * k / 4}, {"value", {10.0 * ((k + b + index) % 5), 7.0 * k, -5.0 * b}}});
        Json bone = {{"bone", kBones[b]}, {"rotation", rotation}};
        if (b == 0)
            bone["position"] =
                Json::array({{{"time", 0}, {"value", {0, 0.95, 0}}}, {{"time", length}, {"value", {0, 0.9, 0.05}}}});
        bones.push_back(bone);
    }
    Json clip = {
        {"length", length},
        {"loop", loop},
        {"bones", bones},
        {"rootMotion", Json::array({{{"time", 0}, {"value", {0, 0, 0}}}, {{"time", length}, {"value", {0, 0, 0.3}}}})}};
    // In a 0.6 s attack the events fall at 0.18 s and 0.42 s, both ahead of the 0.75 exit time at
    // 0.45 s, so leaving the state does not cut them off.
    if (events)
        clip["events"] = Json::array(
            {{{"time", length * 0.3}, {"function", "IOnActivateWeapon"}, {"stringParameter", "IsHighAttack"}},
             {{"time", length * 0.7}, {"function", "IOnDeactivateWeapon"}, {"stringParameter", "IsHighAttack"}}});
    return clip;
}

// Idle -> Attack1 -> ... -> Attack6 -> Dodge -> Hit -> Idle by exit times, so that a fade runs a good share of
// the frames; Victory only by a trigger nobody sets.
void WriteContent(const fs::path& dir) {
    // An ofstream does not create folders. This call also makes "animation", where the controller
    // file goes.
    fs::create_directories(dir / "animation/clips");
    const char* names[] = {"Idle",    "Attack1", "Attack2", "Attack3", "Attack4",
                           "Attack5", "Attack6", "Dodge",   "Hit",     "Victory"};
    Json states = Json::array();
    for (int i = 0; i < 10; ++i) {
        const bool attack = i >= 1 && i <= 6;
        const bool loop = i == 0 || i == 9;
        const std::string clipPath = std::string("animation/clips/") + names[i] + ".json";
        // The temporary stream closes at the end of this statement, so the clip is complete on
        // disk before anything loads it.
        std::ofstream(dir / clipPath) << Clip(i, attack ? 0.6f : 0.8f, loop, attack).dump();
        Json state = {{"name", names[i]}, {"clip", clipPath}};
        // Only param is given, so time keeps its initial 0.25.
        if (attack || i == 7)
            state["behaviours"] = Json::array({{{"type", "BenchBoolState"}, {"fields", {{"param", "IsAttacking"}}}}});
        // States 0 to 7 lead to the next name, ending with Dodge to Hit; Hit closes the ring
        // below, and Victory at index 9 gets no way out.
        if (i < 8) {
            Json transition = {{"to", names[i + 1]}, {"hasExitTime", true}, {"exitTime", 0.75}, {"duration", 0.25}};
            // Idle alone also tests a parameter, so the run includes a condition next to an exit
            // time. Nothing here writes Combo, so its starting value decides.
            if (i == 0)
                transition["conditions"] = Json::array({{{"param", "Combo"}, {"mode", "less"}, {"threshold", 5}}});
            state["transitions"] = Json::array({transition});
        } else if (i == 8) {
            state["transitions"] =
                Json::array({{{"to", "Idle"}, {"hasExitTime", true}, {"exitTime", 0.9}, {"duration", 0.2}}});
        }
        states.push_back(state);
    }
    Json controller = {
        {"parameters", Json::array({{{"name", "IsAttacking"}, {"kind", "bool"}},
                                    {{"name", "IsHighAttack"}, {"kind", "bool"}},
                                    {{"name", "IsRight"}, {"kind", "bool"}},
                                    {{"name", "Combo"}, {"kind", "int"}},
                                    {{"name", "GameStart"}, {"kind", "trigger"}}})},
        {"layers", Json::array({{{"name", "Base Layer"},
                                 {"defaultState", "Idle"},
                                 {"states", states},
                                 {"anyState",
                                  Json::array({{{"to", "Victory"},
                                                {"conditions", Json::array({{{"param", "GameStart"}, {"mode", "if"}}})},
                                                {"duration", 0.1}}})}}})}};
    std::ofstream(dir / "animation/Fighter.controller.json") << controller.dump(1);
}

platform::Animator& MakeFighter(platform::World& world, platform::AssetDatabase& db, const char* name, float x) {
    auto& root = world.CreateObject(name);
    root.transform().SetLocalPosition({x, 0, 0});
    std::map<std::string, platform::Transform*> made;
    for (int b = 0; b < 20; ++b) {
        // An empty parent name means the fighter's root. For the others, at() throws if the parent
        // has not been made yet, which exposes a wrong order in kBones.
        platform::Transform* parent = *kParents[b] ? made.at(kParents[b]) : &root.transform();
        made[kBones[b]] = &world.CreateObject(kBones[b], parent).transform();
    }
    root.AddComponent<BenchReceiver>();
    auto& animator = root.AddComponent<platform::Animator>();
    animator.applyRootMotion = true;
    // Both fighters load the same path, which must match the one WriteContent writes.
    animator.controller = {"animation/Fighter.controller.json",
                           db.Load<platform::AnimatorController>("animation/Fighter.controller.json")};
    return animator;
}

void BM_AnimatorTwoFighters(benchmark::State& state) {
    // The process id keeps benchmark processes running at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("torvane-animbench-" + std::to_string(::getpid()));
    // The library may call this function several times with different iteration counts, so each
    // call starts from an empty folder.
    fs::remove_all(dir);
    WriteContent(dir);
    platform::RegisterAnimationTypes();
    // The string must equal the "type" that WriteContent puts in the states' behaviours.
    platform::RegisterBehaviour<BenchBoolState>("BenchBoolState");
    platform::RegisterComponent<BenchReceiver>("BenchReceiver");
    {
        // Declared before the world, so it is destroyed after it; the inner scope ends both before
        // the folder is removed.
        platform::AssetDatabase db(dir);
        platform::RegisterAnimationAssetLoaders(db);
        platform::World world;
        MakeFighter(world, db, "Player", -1);
        MakeFighter(world, db, "Agent", 1);
        auto& system = world.GetSystem<platform::AnimationSystem>();
        for (int i = 0; i < 600; ++i) world.Step();  // every state and fade visited, buffers at their size
        // Drops the warm-up's counts, since the averages below divide by the timed iterations
        // only.
        gEnters = gEvents = 0;
        for (auto _ : state) system.Step();
        state.counters["animators"] = system.Count();
        // An average over both fighters: 30 enters in 1,000 iterations show as 0.03. States
        // without the behaviour, such as Idle and Hit, are not counted.
        state.counters["enters_per_frame"] = static_cast<double>(gEnters) / static_cast<double>(state.iterations());
        state.counters["events_per_frame"] = static_cast<double>(gEvents) / static_cast<double>(state.iterations());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_AnimatorTwoFighters)->Unit(benchmark::kMicrosecond);

// Keys a few degrees apart, as neighbouring keys of a clip are; 4,096 slerps an iteration.
struct SlerpInputs {
    std::vector<platform::Quaternion> a, b;
    std::vector<float> t;
    std::vector<platform::Quaternion> out;
    SlerpInputs() {
        // The fixed seed gives both slerp benchmarks identical inputs, so their times can be
        // compared.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> angle(-180, 180), step(-8, 8), u(0, 1);
        for (int i = 0; i < 4096; ++i) {
            const platform::Vector3 e{angle(rng), angle(rng), angle(rng)};
            a.push_back(platform::Quaternion::Euler(e));
            // Each Euler angle moves by at most 8 degrees from its partner in a.
            b.push_back(platform::Quaternion::Euler(e + platform::Vector3{step(rng), step(rng), step(rng)}));
            t.push_back(u(rng));
        }
        // Sized up front, so the timed loops write results without allocating.
        out.resize(a.size());
    }
};

void BM_SlerpOneAtATime(benchmark::State& state) {
    SlerpInputs in;
    for (auto _ : state) {
        for (size_t i = 0; i < in.a.size(); ++i) in.out[i] = platform::Quaternion::Slerp(in.a[i], in.b[i], in.t[i]);
        // Makes the results count as used, so the compiler cannot drop the slerps.
        benchmark::DoNotOptimize(in.out.data());
    }
    // Counts single slerps, 4,096 an iteration, so the items per second compare directly with the
    // four-wide version.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.a.size()));
}
BENCHMARK(BM_SlerpOneAtATime)->Unit(benchmark::kMicrosecond);

void BM_SlerpFourAtATime(benchmark::State& state) {
    SlerpInputs in;
    for (auto _ : state) {
        // Steps by four with no loop for a remainder: the last group starts at 4,092 and ends at
        // 4,095. Changing the input count to something not divisible by four would run past the
        // vectors.
        for (size_t i = 0; i < in.a.size(); i += 4)
            platform::Quaternion::Slerp4(&in.a[i], &in.b[i], &in.t[i], &in.out[i]);
        benchmark::DoNotOptimize(in.out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.a.size()));
}
BENCHMARK(BM_SlerpFourAtATime)->Unit(benchmark::kMicrosecond);

}  // namespace
