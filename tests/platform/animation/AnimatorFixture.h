// A small animation test bed: content in a temp folder (a few clips and one standard controller), a world, a
// fighter model with a bone chain, a journaling behaviour and components that receive clip events.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/content/Fields.h"
#include "platform/content/Template.h"

namespace animtest {

namespace fs = std::filesystem;
using platform::Animator;
using platform::AnimatorStateInfo;

// A global, because the animator makes the behaviours from authored fields and a test has no
// chance to hand each one a pointer. SetUp points it at the fixture's own journal and TearDown
// clears it.
inline std::vector<std::string>* gJournal = nullptr;

// Writes "Object:label.Callback" for every call it gets.
class Journal : public platform::StateMachineBehaviour {
public:
    static void Describe(platform::TypeBuilder<Journal>& t) {
        // These names are the keys used under "fields" in the controller JSON.
        t.Field("label", &Journal::label).Field("throwOnEnter", &Journal::throwOnEnter);
    }
    void OnStateEnter(Animator& a, const AnimatorStateInfo& s, int) override {
        // Noted before the possible throw, so an Enter that fails still appears in the journal.
        Note(a, "Enter");
        enteredAt = s.normalizedTime;
        // The state info holds a pointer to the name, which may be null; the text is copied so
        // that it can be read after the call.
        enteredName = s.name ? *s.name : "";
        if (throwOnEnter) throw std::runtime_error("enter failed");
    }
    void OnStateUpdate(Animator& a, const AnimatorStateInfo& s, int) override {
        Note(a, "Update");
        lastTime = s.normalizedTime;
        ++updates;
    }
    void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override { Note(a, "Exit"); }

    std::string label;
    bool throwOnEnter = false;
    // -1 means not called yet, since 0 is a real normalized time.
    float enteredAt = -1, lastTime = -1;
    std::string enteredName;
    int updates = 0;

private:
    void Note(Animator& a, const char* what) {
        if (gJournal) gJournal->push_back(a.name() + ":" + label + "." + what);
    }
};

// Receives the "Hit" clip event.
class HitReceiver : public platform::Component {
public:
    // The published name has to equal the "function" of the clip event.
    static void Describe(platform::TypeBuilder<HitReceiver>& t) { t.Operation("Hit", &HitReceiver::Hit); }
    void Hit(const std::string& arg) { calls.push_back(arg); }
    std::vector<std::string> calls;
};

// A second publisher of "Hit", to show every publisher on the object gets the event.
class HitCounter : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<HitCounter>& t) {
        // Published through a std::function instead of a member pointer; the argument is dropped
        // and only the call counted.
        t.Operation("Hit", std::function<void(HitCounter&, const std::string&)>(
                               [](HitCounter& c, const std::string&) { ++c.count; }));
    }
    int count = 0;
};

// Each test gets its own content folder, asset database and world. The usual course is to Write
// extra content if needed, make a Fighter from a controller, ask something of the animator, then
// let Steps run the world and check the state, the pose or the journal.
class AnimatorFixture : public ::testing::Test {
protected:
    static constexpr const char* kStandard = "animation/Standard.controller.json";

    void SetUp() override {
        platform::RegisterAnimationTypes();
        // Registered under the names that the controller and scene JSON use, before any content is
        // loaded.
        platform::RegisterBehaviour<Journal>("TestJournal");
        platform::RegisterComponent<HitReceiver>("TestHitReceiver");
        platform::RegisterComponent<HitCounter>("TestHitCounter");
        gJournal = &journal;
        // The process ID and the test name keep test processes that run side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("torvane-anim-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an aborted run with the same name may have left.
        fs::remove_all(dir);
        fs::create_directories(dir / "animation/clips");
        fs::create_directories(dir / "scenes");
        // Idle: 1 s loop turning the hips; Attack and Block: 0.5 s one-shots on the right arm; Walk: root motion.
        Write("animation/clips/Idle.json", R"({"length": 1, "loop": true,
            "bones": [{"bone": "Hips", "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}],
            "events": [{"time": 0, "function": "Hit", "stringParameter": "idle-start"},
                       {"time": 0.5, "function": "Hit", "stringParameter": "idle-mid"}]})");
        // The arm turns evenly, so at 0.25 s, where the second event sits, it stands at -45
        // degrees.
        Write("animation/clips/Attack.json", R"({"length": 0.5,
            "bones": [{"bone": "RightUpperArm", "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [-90, 0, 0]}]}],
            "events": [{"time": 0, "function": "Hit", "stringParameter": "attack-start"},
                       {"time": 0.25, "function": "Hit", "stringParameter": "attack"}]})");
        // Turns the same bone as Attack but about z instead of x, so the two poses can be told
        // apart. It has no events.
        Write("animation/clips/Block.json", R"({"length": 0.5,
            "bones": [{"bone": "RightUpperArm", "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 0, 90]}]}]})");
        // Two units along z per one-second pass.
        Write("animation/clips/Walk.json", R"({"length": 1, "loop": true,
            "rootMotion": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 2]}]})");
        // Only Idle has a transition, and it tests Go; no transition tests Unused. Slow plays the
        // Attack clip at half speed, so its 0.5 s last 1 s. Block, Slow and Walk carry no journal
        // and leave no entries.
        Write(kStandard, R"({
            "parameters": [{"name": "Go", "kind": "trigger"}, {"name": "Unused", "kind": "trigger"},
                           {"name": "Ready", "kind": "bool"}, {"name": "Armed", "kind": "bool", "default": true},
                           {"name": "Combo", "kind": "int", "default": 3}, {"name": "Pace", "kind": "float", "default": 0.5}],
            "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
                {"name": "Idle", "clip": "animation/clips/Idle.json",
                 "behaviours": [{"type": "TestJournal", "fields": {"label": "idle"}}],
                 "transitions": [{"to": "Attack", "conditions": [{"param": "Go", "mode": "if"}], "duration": 0.1}]},
                {"name": "Attack", "clip": "animation/clips/Attack.json",
                 "behaviours": [{"type": "TestJournal", "fields": {"label": "attack"}}]},
                {"name": "Block", "clip": "animation/clips/Block.json"},
                {"name": "Slow", "clip": "animation/clips/Attack.json", "speed": 0.5},
                {"name": "Walk", "clip": "animation/clips/Walk.json"}]}]})");
        // Paths given to the database are relative to the folder, like those given to Write. Files
        // written later in a test are found too, as long as they exist before their first load.
        assets = std::make_unique<platform::AssetDatabase>(dir);
        platform::RegisterCoreAssetLoaders(*assets);
        platform::RegisterAnimationAssetLoaders(*assets);
        world = std::make_unique<platform::World>();
    }
    void TearDown() override {
        // The world goes first, while the assets and the journal its objects may use are still
        // there.
        world.reset();
        assets.reset();
        gJournal = nullptr;
        fs::remove_all(dir);
    }

    // The temporary stream closes at the end of the statement, so the file is complete before a
    // later load reads it. The folder has to exist already; SetUp makes those for clips and
    // scenes.
    void Write(const std::string& path, const std::string& text) { std::ofstream(dir / path) << text; }

    // A model: Name/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand, the animator on Name.
    Animator& Fighter(const std::string& controllerPath = kStandard, const std::string& name = "Fighter") {
        auto& root = world->CreateObject(name);
        platform::Transform* t = &root.transform();
        // Each new object becomes the parent of the next, which gives one chain instead of six
        // siblings.
        for (const char* bone : {"Hips", "Spine", "Chest", "RightUpperArm", "RightLowerArm", "RightHand"})
            t = &world->CreateObject(bone, t).transform();
        auto& animator = root.AddComponent<Animator>();
        animator.controller = {controllerPath, assets->Load<platform::AnimatorController>(controllerPath)};
        // The world owns the object; the reference is good until the object is destroyed or the
        // world replaced.
        return animator;
    }
    // The path starts below the animator's object, as in "Hips/Spine", and has to exist because
    // the result is dereferenced.
    platform::Transform& Bone(Animator& a, const std::string& path) { return *a.transform().Find(path); }
    // At time scale 1 a step is 1/60 s, so 30 steps are half of Idle and the whole of Attack.
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) world->Step();
    }

    fs::path dir;
    std::unique_ptr<platform::AssetDatabase> assets;
    std::unique_ptr<platform::World> world;
    std::vector<std::string> journal;
};

// In degrees, the unit of the tolerances in the tests.
inline float AngleBetween(platform::Quaternion a, platform::Quaternion b) { return platform::Quaternion::Angle(a, b); }

}  // namespace animtest
