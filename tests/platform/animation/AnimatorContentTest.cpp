// Clip and controller files: a broken one is refused with the file, the JSON path and the problem.
#include "AnimatorFixture.h"

namespace animtest {
namespace {

// Writes deliberately broken JSON into the fixture's temp folder, loads it through an asset
// database and checks the ContentError that comes back. Two table-driven tests feed the loader one
// mistake at a time and compare the file, the JSON path and part of the problem text. Every load
// starts at a controller, so a mistake in a clip has to surface through the controller that names
// it. The last test loads the standard controller and checks the lookups and bone slots built from
// it.
class AnimatorContentTest : public AnimatorFixture {};

// The row's state is placed after Idle, so mistakes in it are reported under /layers/0/states/1.
// Rows that also carry a clip expect the clip's own file and a path inside that clip, although the
// load was asked for the controller.
TEST_F(AnimatorContentTest, BrokenControllersAndClipsNameTheFileAndJsonPath) {
    struct Case {
        const char* what;
        const char* state;  // one state of a one-layer controller with a bool "Ready" and an Idle state
        const char* clip;   // written to animation/clips/Bad.json when not empty
        const char* file;
        const char* path;
        const char* problem;
    };
    // A path ends at the narrowest element that can be blamed. A bad value is named by its key, a
    // list out of order by the later key (0.2 after 0.5 gives index 1), and a transition lacking
    // both condition and exit time by the transition itself, since no single key is wrong.
    const std::vector<Case> cases = {
        {"a transition to a missing state",
         R"({"name": "S", "transitions": [{"to": "Nowhere", "conditions": [{"param": "Ready", "mode": "if"}]}]})", "",
         "animation/Bad.controller.json", "/layers/0/states/1/transitions/0/to",
         "the layer 'Base' has no state named 'Nowhere'"},
        {"a missing clip", R"({"name": "S", "clip": "animation/clips/Missing.json"})", "",
         "animation/Bad.controller.json", "/layers/0/states/1/clip",
         "the clip 'animation/clips/Missing.json' does not exist"},
        {"an unknown parameter in a condition",
         R"({"name": "S", "transitions": [{"to": "Idle", "conditions": [{"param": "Fast", "mode": "if"}]}]})", "",
         "animation/Bad.controller.json", "/layers/0/states/1/transitions/0/conditions/0/param",
         "no parameter named 'Fast'"},
        {"an unknown behaviour field",
         R"({"name": "S", "behaviours": [{"type": "TestJournal", "fields": {"label": "x", "colour": 1}}]})", "",
         "animation/Bad.controller.json", "/layers/0/states/1/behaviours/0/fields/colour",
         "TestJournal has no field named 'colour'"},
        {"a behaviour field of the wrong kind",
         R"({"name": "S", "behaviours": [{"type": "TestJournal", "fields": {"throwOnEnter": "yes"}}]})", "",
         "animation/Bad.controller.json", "/layers/0/states/1/behaviours/0/fields/throwOnEnter",
         "expected true or false"},
        {"an unknown behaviour type", R"({"name": "S", "behaviours": [{"type": "Nothing"}]})", "",
         "animation/Bad.controller.json", "/layers/0/states/1/behaviours/0/type", "no behaviour type named 'Nothing'"},
        {"a mode that does not fit the parameter",
         R"({"name": "S", "transitions": [{"to": "Idle", "conditions": [{"param": "Ready", "mode": "greater"}]}]})", "",
         "animation/Bad.controller.json", "/layers/0/states/1/transitions/0/conditions/0/mode",
         "does not apply to the bool parameter 'Ready'"},
        {"a transition that would fire every frame", R"({"name": "S", "transitions": [{"to": "Idle"}]})", "",
         "animation/Bad.controller.json", "/layers/0/states/1/transitions/0", "needs a condition or an exit time"},
        {"a misspelt key", R"({"name": "S", "transitions": [{"to": "Idle", "hasExitTme": true}]})", "",
         "animation/Bad.controller.json", "/layers/0/states/1/transitions/0/hasExitTme", "unknown key"},
        {"a duplicate state name", R"({"name": "Idle"})", "", "animation/Bad.controller.json",
         "/layers/0/states/1/name", "already has a state named 'Idle'"},
        {"an event outside its clip", R"({"name": "S", "clip": "animation/clips/Bad.json"})",
         R"({"length": 1, "events": [{"time": 1.5, "function": "Hit"}]})", "animation/clips/Bad.json", "/events/0/time",
         "outside the clip"},
        {"keys out of order", R"({"name": "S", "clip": "animation/clips/Bad.json"})",
         R"({"length": 1, "bones": [{"bone": "Hips", "rotation": [{"time": 0.5, "value": [0, 0, 0]},
             {"time": 0.2, "value": [0, 0, 0]}]}]})",
         "animation/clips/Bad.json", "/bones/0/rotation/1/time", "ascending time"},
        {"a rotation of two numbers", R"({"name": "S", "clip": "animation/clips/Bad.json"})",
         R"({"length": 1, "bones": [{"bone": "Hips", "rotation": [{"time": 0, "value": [0, 0]}]}]})",
         "animation/clips/Bad.json", "/bones/0/rotation/0/value", "expected a list of 3 numbers"},
        {"a clip without a length", R"({"name": "S", "clip": "animation/clips/Bad.json"})", R"({"loop": true})",
         "animation/clips/Bad.json", "/", "the key 'length' is missing"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh database: loaded files are cached by path.
        platform::AssetDatabase db(dir);
        platform::RegisterAnimationAssetLoaders(db);
        // Bad.json stays on disk for the later rows, which is harmless because a row that refers
        // to it also writes it anew.
        if (*c.clip) Write("animation/clips/Bad.json", c.clip);
        // The row's text completes the open states array; the tail then closes the states, the
        // layer, the layers and the root object, in that order.
        Write("animation/Bad.controller.json",
              std::string(R"({"parameters": [{"name": "Ready", "kind": "bool"}], "layers": [{"name": "Base",
                  "states": [{"name": "Idle"}, )") +
                  c.state + "]}]}");
        // Only ContentError is caught. An exception of another type leaves the loop and fails the
        // test, so the remaining rows do not run.
        try {
            db.Load<platform::AnimatorController>("animation/Bad.controller.json");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const platform::ContentError& e) {
            EXPECT_EQ(e.file(), c.file) << c.what << ": " << e.what();
            // A mistake at the root of a file, such as the missing length, has an empty path. It
            // is compared as "/" so that the table can show it.
            EXPECT_EQ(e.jsonPath().empty() ? std::string("/") : e.jsonPath(), c.path) << c.what << ": " << e.what();
            // The problem is matched as a substring, so wording around the expected phrase may
            // change without breaking the row.
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// Here the row supplies the whole controller text, because the mistakes lie outside a single
// state: in the parameters, the default state, the any-state list or the layer list.
TEST_F(AnimatorContentTest, ControllerLevelMistakesAreRefusedToo) {
    struct Case {
        const char* what;
        const char* text;
        const char* path;
        const char* problem;
    };
    // Two of the parameter rows also have an empty layer list, yet they expect the parameter's
    // path. Parameters therefore have to be checked before the layer count, or these rows would
    // report /layers instead.
    const std::vector<Case> cases = {
        {"a default state that does not exist",
         R"({"layers": [{"name": "Base", "defaultState": "Run", "states": [{"name": "Idle"}]}]})",
         "/layers/0/defaultState", "no state named 'Run'"},
        {"an any-state transition to a missing state",
         R"({"parameters": [{"name": "Hit", "kind": "trigger"}], "layers": [{"name": "Base", "states": [{"name": "Idle"}],
             "anyState": [{"to": "Fall", "conditions": [{"param": "Hit", "mode": "if"}]}]}]})",
         "/layers/0/anyState/0/to", "no state named 'Fall'"},
        {"an unknown parameter kind", R"({"parameters": [{"name": "X", "kind": "string"}], "layers": []})",
         "/parameters/0/kind", "not a parameter kind"},
        {"a parameter declared twice",
         R"({"parameters": [{"name": "X", "kind": "bool"}, {"name": "X", "kind": "int"}], "layers": []})",
         "/parameters/1/name", "declared twice"},
        {"no layers", R"({"layers": []})", "/layers", "at least one layer"},
    };
    for (const Case& c : cases) {
        // The same file name is rewritten for each row, so a shared database would hand back what
        // it cached for an earlier one.
        platform::AssetDatabase db(dir);
        platform::RegisterAnimationAssetLoaders(db);
        Write("animation/Bad.controller.json", c.text);
        try {
            db.Load<platform::AnimatorController>("animation/Bad.controller.json");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const platform::ContentError& e) {
            EXPECT_EQ(e.file(), "animation/Bad.controller.json") << c.what;
            // The path is compared as it comes, since no row here fails at the root.
            EXPECT_EQ(e.jsonPath(), c.path) << c.what << ": " << e.what();
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST_F(AnimatorContentTest, TheStandardControllerLoadsWithItsBoneSlotsAndHashes) {
    auto c = assets->Load<platform::AnimatorController>(kStandard);
    // Stops the test when the count is wrong, because the lines below index layer 0.
    ASSERT_EQ(c->layers.size(), 1u);
    EXPECT_EQ(c->layers[0].states.size(), 5u);
    // Attack is the second state, so both its short name and its layer-qualified name give index
    // 1. The layer's name alone is no state and gives -1.
    EXPECT_EQ(c->FindState(0, Animator::StringToHash("Attack")), 1);
    EXPECT_EQ(c->FindState(0, Animator::StringToHash("Base Layer.Attack")), 1);
    EXPECT_EQ(c->FindState(0, Animator::StringToHash("Base Layer")), -1);
    // Attack and Slow share a clip and its slot.
    EXPECT_EQ(c->boneNames, (std::vector<std::string>{"Hips", "RightUpperArm"}));
    // State 3 is Slow. Its only curve moves RightUpperArm, which is slot 1 in boneNames, after the
    // Hips that Idle brought in.
    EXPECT_EQ(c->layers[0].states[3].curveSlots, (std::vector<int>{1}));
    // The 0.5 s attack clip at speed 0.5 lasts 0.5 / 0.5 = 1 s.
    EXPECT_FLOAT_EQ(c->layers[0].states[3].Length(), 1.0f);
}

}  // namespace
}  // namespace animtest
