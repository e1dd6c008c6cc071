// The animator at run time: parameters, transitions, cross-fades, normalized time, behaviours, clip events,
// poses, root motion, the bone map and the system's stepping.
#include <algorithm>
#include <functional>

#include "AnimatorFixture.h"
#include "platform/core/Log.h"

namespace animtest {
namespace {

using platform::Quaternion;
using platform::Vector3;

// Adds nothing to the fixture; it gives the tests below their own suite name.
class AnimatorTest : public AnimatorFixture {};

TEST_F(AnimatorTest, StringToHashIsFnv1aAndUsableAtCompileTime) {
    // The static_assert makes the build itself fail if the hash can't be computed at compile time.
    // Hashes are signed, so the usual unsigned FNV-1a values, which here lie above the int32_t
    // range, are cast before the comparison.
    static_assert(Animator::StringToHash("") == static_cast<int32_t>(2166136261u));
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int32_t>(0xE40C292Cu));
    EXPECT_EQ(Animator::StringToHash("foobar"), static_cast<int32_t>(0xBF9CF968u));
    EXPECT_NE(Animator::StringToHash("IsHighAttack"), Animator::StringToHash("IsMidAttack"));
}

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndReadBackByNameAndHash) {
    Animator& a = Fighter();
    EXPECT_EQ(a.GetInteger("Combo"), 3);
    EXPECT_FLOAT_EQ(a.GetFloat("Pace"), 0.5f);
    EXPECT_TRUE(a.GetBool("Armed"));
    EXPECT_FALSE(a.GetBool("Ready"));

    a.SetBool("Ready", true);
    // Setting by name and reading by hash, and the other way round below, shows that both lead to
    // the same parameter.
    EXPECT_TRUE(a.GetBool(Animator::StringToHash("Ready")));
    a.SetInteger(Animator::StringToHash("Combo"), 7);
    EXPECT_EQ(a.GetInteger("Combo"), 7);
    a.SetFloat("Pace", 2.5f);
    EXPECT_FLOAT_EQ(a.GetFloat(Animator::StringToHash("Pace")), 2.5f);
}

TEST_F(AnimatorTest, UnknownNamesAndParametersOfAnotherKindChangeNothing) {
    Animator& a = Fighter();
    // Copies the values into a tuple, so a later change can't alter the saved one. Go is read with
    // GetBool, which also reports triggers.
    auto snapshot = [&] {
        return std::make_tuple(a.GetBool("Ready"), a.GetBool("Armed"), a.GetBool("Go"), a.GetInteger("Combo"),
                               a.GetFloat("Pace"));
    };
    const auto before = snapshot();
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"bool by unknown name", [&] { a.SetBool("Missing", true); }},
        {"int by unknown hash", [&] { a.SetInteger(12345, 9); }},
        {"float on an int", [&] { a.SetFloat("Combo", 9.0f); }},
        {"int on a bool", [&] { a.SetInteger("Armed", 0); }},
        {"bool on a trigger", [&] { a.SetBool("Go", true); }},
        {"trigger on a bool", [&] { a.SetTrigger("Ready"); }},
        {"reset trigger on a bool", [&] { a.ResetTrigger("Armed"); }},
        {"bool on a float", [&] { a.SetBool("Pace", true); }},
    };
    for (const auto& [what, act] : cases) {
        // The cases share one animator. A case that changed something would make the later ones
        // fail as well, so look at the first failure.
        act();
        EXPECT_EQ(snapshot(), before) << what;
    }
    EXPECT_FALSE(a.GetBool("Missing"));
    EXPECT_EQ(a.GetInteger("Missing"), 0);
    EXPECT_EQ(a.GetFloat("Missing"), 0.0f);
    EXPECT_EQ(a.GetFloat("Combo"), 0.0f);  // another kind reads as 0 too
}

TEST_F(AnimatorTest, ATriggerStaysSetUntilATransitionThatTestsItIsTaken) {
    Animator& a = Fighter();
    a.SetTrigger("Unused");
    Steps(2);
    EXPECT_TRUE(a.GetBool("Unused"));  // nothing tests it
    a.ResetTrigger("Unused");
    EXPECT_FALSE(a.GetBool("Unused"));

    a.SetTrigger("Go");
    EXPECT_TRUE(a.GetBool("Go"));
    Steps(1);
    // The step that takes the transition also uses up the trigger: Go is already false while the
    // fade is still running.
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Attack"));
    EXPECT_FALSE(a.GetBool("Go"));
    // Set again while no transition of the playing states tests it, it waits.
    a.SetTrigger("Go");
    // Ten steps outlast the fade. Attack has no transitions, so nothing uses up the second Go.
    Steps(10);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Attack"));
    EXPECT_TRUE(a.GetBool("Go"));
}

TEST_F(AnimatorTest, ConditionModesDecideWhetherATransitionIsTaken) {
    struct Case {
        // A JSON array that is pasted as it stands into the controller text below.
        const char* conditions;
        std::function<void(Animator&)> set;
        bool taken;
    };
    // Greater and less are strict: with Combo at 3, a threshold of 2 passes and 3 does not; with
    // Pace at 0.5, 0.6 passes and 0.5 does not.
    const std::vector<Case> cases = {
        {R"([{"param": "Ready", "mode": "if"}])", [](Animator& a) { a.SetBool("Ready", true); }, true},
        {R"([{"param": "Ready", "mode": "if"}])", [](Animator&) {}, false},
        {R"([{"param": "Ready", "mode": "ifNot"}])", [](Animator&) {}, true},
        {R"([{"param": "Combo", "mode": "greater", "threshold": 2}])", [](Animator&) {}, true},
        {R"([{"param": "Combo", "mode": "greater", "threshold": 3}])", [](Animator&) {}, false},
        {R"([{"param": "Pace", "mode": "less", "threshold": 0.6}])", [](Animator&) {}, true},
        {R"([{"param": "Pace", "mode": "less", "threshold": 0.5}])", [](Animator&) {}, false},
        {R"([{"param": "Combo", "mode": "equals", "threshold": 3}])", [](Animator&) {}, true},
        {R"([{"param": "Combo", "mode": "notEqual", "threshold": 3}])", [](Animator&) {}, false},
        {R"([{"param": "Combo", "mode": "notEqual", "threshold": 3}])", [](Animator& a) { a.SetInteger("Combo", 4); },
         true},
        // Every condition must hold.
        {R"([{"param": "Ready", "mode": "if"}, {"param": "Combo", "mode": "greater", "threshold": 5}])",
         [](Animator& a) { a.SetBool("Ready", true); }, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each case has its own controller file and fighter, so no case meets a controller loaded
        // for another. Earlier fighters stay in the world and step along, but only the new one is
        // checked.
        const std::string path = "animation/C" + std::to_string(i) + ".controller.json";
        Write(path, std::string(R"({"parameters": [{"name": "Ready", "kind": "bool"},
            {"name": "Combo", "kind": "int", "default": 3}, {"name": "Pace", "kind": "float", "default": 0.5}],
            "layers": [{"name": "Base", "states": [
              {"name": "Idle", "clip": "animation/clips/Idle.json", "transitions": [{"to": "Attack", "conditions": )") +
                        cases[i].conditions + R"(}]},
              {"name": "Attack", "clip": "animation/clips/Attack.json"}]}]})");
        Animator& a = Fighter(path, "Fighter" + std::to_string(i));
        // Set before the first step, because that step already tests the conditions.
        cases[i].set(a);
        Steps(1);
        // The transition names no duration, yet it has to be still running after one step to count
        // as taken here.
        EXPECT_EQ(a.IsInTransition(0), cases[i].taken) << "case " << i << ": " << cases[i].conditions;
    }
}

TEST_F(AnimatorTest, ExitTimeTransitionsFireWhenNormalizedTimePassesTheExitTimeAndRecurEachPlayBelowOne) {
    Write("animation/Exit.controller.json", R"({"parameters": [{"name": "Ready", "kind": "bool"}],
        "layers": [{"name": "Base", "defaultState": "Attack", "states": [
          {"name": "Attack", "clip": "animation/clips/Attack.json",
           "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 0.45, "duration": 0}]},
          {"name": "Idle", "clip": "animation/clips/Idle.json",
           "transitions": [{"to": "Attack", "hasExitTime": true, "exitTime": 0.5, "duration": 0.1,
                            "conditions": [{"param": "Ready", "mode": "if"}]}]}]}]})");
    Animator& a = Fighter("animation/Exit.controller.json");
    // 13/30 is 0.433, just short of the exit time 0.45; the next frame gives 14/30, or 0.467, and
    // passes it.
    Steps(13);  // 13/30 of the 0.5 s attack
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Attack"));
    Steps(1);  // passes 0.45; a zero duration completes at once
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FALSE(a.IsInTransition(0));

    // Idle passes 0.5 with Ready false: no transition. Ready later on waits for the next play's 0.5.
    while (a.GetCurrentAnimatorStateInfo(0).normalizedTime < 0.6f) Steps(1);
    EXPECT_FALSE(a.IsInTransition(0));
    // Idle is already past 0.5 in this pass. The exit time is tested as it is crossed, not as a
    // minimum, so turning Ready on here must not start the transition at once.
    a.SetBool("Ready", true);
    // Getting from 0.6 to 1.5 takes about 54 frames. The limit of 200 turns a transition that
    // fails to come into a failed assertion instead of an endless loop.
    int guard = 0;
    while (!a.IsInTransition(0) && ++guard < 200) Steps(1);
    ASSERT_TRUE(a.IsInTransition(0));
    // During the fade the current state is still Idle, so this is the source's time and not that
    // of Attack.
    const float t = a.GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_GE(t, 1.5f);
    // The crossing is noticed at the end of a frame, so the time may be up to one frame, 1/60 of
    // the 1 s clip, past 1.5; the rest is room for rounding.
    EXPECT_LT(t, 1.5f + 1.0f / 60 + 1e-4f);
}

TEST_F(AnimatorTest, CrossFadeLastsItsFractionOfTheTargetAndStartsItAtTheOffset) {
    Animator& a = Fighter();
    a.CrossFade("Attack", 0.5f, -1, 0.2f);  // 0.25 s of the 0.5 s attack: 15 frames
    EXPECT_FALSE(a.IsInTransition(0));      // applied in the next animation step
    Steps(1);
    ASSERT_TRUE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // The target already plays in the fade's first frame: 1/60 s of a 0.5 s clip adds 1/30 to the
    // offset 0.2.
    EXPECT_NEAR(a.GetNextAnimatorStateInfo(0).normalizedTime, 0.2f + 1.0f / 30, 1e-4f);
    // Fourteen of the fifteen frames are done after this, so the fade still runs; the next step
    // ends it.
    Steps(13);
    EXPECT_TRUE(a.IsInTransition(0));
    Steps(1);
    EXPECT_FALSE(a.IsInTransition(0));
    const AnimatorStateInfo now = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(now.IsName("Attack"));
    // A state answers to its short name and to its name with the layer in front; the two hashes
    // below match these two forms.
    EXPECT_TRUE(now.IsName("Base Layer.Attack"));
    EXPECT_EQ(now.shortNameHash, Animator::StringToHash("Attack"));
    EXPECT_EQ(now.fullPathHash, Animator::StringToHash("Base Layer.Attack"));
    // 0.2 at the start plus 15/30 for the frames of the fade. The target's time runs on when it
    // becomes the current state.
    EXPECT_NEAR(now.normalizedTime, 0.7f, 1e-4f);
    // Outside a transition there is no next state, and its info reads as zero.
    EXPECT_EQ(a.GetNextAnimatorStateInfo(0).shortNameHash, 0);
}

TEST_F(AnimatorTest, CrossFadeMayStartPartWayThroughTheTransition) {
    Animator& a = Fighter();
    a.CrossFade(Animator::StringToHash("Base Layer.Attack"), 0.5f, 0, 0, 0.5f);  // half of 15 frames done
    // 7.5 of the 15 frames are left, so the fade still runs after seven steps and ends in the
    // eighth.
    Steps(7);
    EXPECT_TRUE(a.IsInTransition(0));
    Steps(1);
    EXPECT_FALSE(a.IsInTransition(0));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Attack"));
}

TEST_F(AnimatorTest, ANewCrossFadeReplacesTheRunningOneAndTheLastRequestWins) {
    Animator& a = Fighter();
    // A duration of 1 is the whole length of Attack, 30 frames, so three steps leave the fade well
    // under way.
    a.CrossFade("Attack", 1);
    Steps(3);
    // Cleared so that the journal holds only the step in which Block takes over.
    journal.clear();
    a.CrossFade("Block", 1);
    Steps(1);
    // The interrupted destination fades out; its source is left.
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Attack"));
    EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Block"));
    // Idle, the source of the first fade, exits at once, while Attack plays on as the new source.
    // Block has no journal, so its entry can't be seen here.
    EXPECT_EQ(journal, (std::vector<std::string>{"Fighter:idle.Exit", "Fighter:attack.Update"}));

    Animator& b = Fighter(kStandard, "Second");
    // Both requests come before the same step. Only the second takes effect, so Attack is not the
    // state faded to.
    b.CrossFade("Attack", 1);
    b.CrossFade("Block", 1);
    Steps(1);
    EXPECT_TRUE(b.GetNextAnimatorStateInfo(0).IsName("Block"));

    platform::LogCapture log;
    // An unknown name is logged when the request is applied and leaves the running fade to Block
    // alone.
    b.CrossFade("Nowhere", 0.1f);
    Steps(1);
    EXPECT_TRUE(log.Contains("Animator on 'Second': no state named 'Nowhere'"));
    EXPECT_TRUE(b.GetNextAnimatorStateInfo(0).IsName("Block"));
}

TEST_F(AnimatorTest, NormalizedTimeGrowsPastOneWhileAStateLoopsOrHolds) {
    struct Case {
        const char* state;
        int frames;
        float normalized, length;
        bool loop;
    };
    // Frames over 60 give seconds, and seconds over the state's length give normalized time. Slow
    // reports a length of 1 s, 0.5 s divided by its speed of 0.5, so 45 frames are 0.75 there but
    // 1.5 for Attack.
    const std::vector<Case> cases = {
        {"Idle", 90, 1.5f, 1.0f, true},     // 1 s loop
        {"Attack", 45, 1.5f, 0.5f, false},  // 0.5 s one-shot, held
        {"Slow", 45, 0.75f, 1.0f, false},   // the attack clip at half speed
    };
    for (const Case& c : cases) {
        Animator& a = Fighter(kStandard, c.state);
        a.Play(c.state);
        Steps(c.frames);
        world->Destroy(a.gameObject());  // keep the next case's frames from stepping this one
        const AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName(c.state));
        EXPECT_NEAR(info.normalizedTime, c.normalized, 1e-3f) << c.state;
        EXPECT_FLOAT_EQ(info.length, c.length) << c.state;
        EXPECT_EQ(info.loop, c.loop) << c.state;
        // Carries out the Destroy above. The state was read after that call, which relies on the
        // object staying until the world steps.
        Steps(1);
    }
}

TEST_F(AnimatorTest, PosesFollowTheClipHoldTheLastKeyAndBlendDuringACrossFade) {
    Animator& a = Fighter();
    platform::Transform& hips = Bone(a, "Hips");
    platform::Transform& arm = Bone(a, "Hips/Spine/Chest/RightUpperArm");
    // Has to come before the first step. The 10 degrees about z are a pose no clip keys, so the
    // checks below can tell the rest pose from an animated one.
    hips.SetLocalRotation(Quaternion::Euler(0, 0, 10));  // the rest pose, taken when the bones are found
    Steps(30);                                           // idle at 0.5: half of its 90-degree turn
    // The clip replaces the rest pose instead of adding to it: the 10 degrees about z are gone
    // while Idle keys the hips.
    EXPECT_LT(AngleBetween(hips.localRotation(), Quaternion::Euler(0, 45, 0)), 0.5f);
    EXPECT_LT(AngleBetween(arm.localRotation(), Quaternion::Identity()), 0.01f);

    a.CrossFade("Attack", 1);  // 30 frames
    Steps(15);                 // half way: the attack at 0.25 s keys the arm at -45
    // Idle does not key the arm, so its share is the rest pose: half way between 0 and -45 is
    // -22.5.
    EXPECT_LT(AngleBetween(arm.localRotation(), Quaternion::Euler(-22.5f, 0, 0)), 0.5f);
    // The source goes on playing during the fade: 45 frames in all are 0.75 of the clip, and 0.75
    // of 90 degrees is 67.5. Attack does not key the hips, so they blend from there towards the
    // rest pose, not towards zero.
    const Quaternion idleHips = Quaternion::Euler(0, 67.5f, 0);  // where idle would be now
    EXPECT_LT(AngleBetween(hips.localRotation(), Quaternion::Slerp(idleHips, Quaternion::Euler(0, 0, 10), 0.5f)), 0.5f);

    // Attack has now played 45 frames of its 30, hence 1.5.
    Steps(30);  // the attack is at 1.5 and holds its last key; the hips, unkeyed, are back at rest
    EXPECT_LT(AngleBetween(arm.localRotation(), Quaternion::Euler(-90, 0, 0)), 0.01f);
    EXPECT_LT(AngleBetween(hips.localRotation(), Quaternion::Euler(0, 0, 10)), 0.01f);
}

TEST_F(AnimatorTest, ALaterLayerOverridesOnlyTheBonesItKeysByItsWeight) {
    Write("animation/Layers.controller.json", R"({"layers": [
        {"name": "Base", "states": [{"name": "Idle", "clip": "animation/clips/Idle.json"}]},
        {"name": "Arms", "weight": 0.5, "states": [{"name": "Block", "clip": "animation/clips/Block.json"}]}]})");
    Animator& a = Fighter("animation/Layers.controller.json");
    // At 60 frames Block is at 2.0 and holds, while Idle has just wrapped. Half of Block's 90
    // degrees over an arm the base layer leaves at rest gives the 45 below.
    Steps(60);  // the block holds its last key, 90 degrees about z; idle is back at its start
    platform::Transform& arm = Bone(a, "Hips/Spine/Chest/RightUpperArm");
    EXPECT_LT(AngleBetween(arm.localRotation(), Quaternion::Euler(0, 0, 45)), 0.5f);
    EXPECT_LT(AngleBetween(Bone(a, "Hips").localRotation(), Quaternion::Identity()), 0.5f);  // base layer alone
    // The new weight shows in the pose only after the next step. At weight 1 nothing of the lower
    // layer is left in the arm.
    a.SetLayerWeight(a.GetLayerIndex("Arms"), 1);
    Steps(1);
    EXPECT_LT(AngleBetween(arm.localRotation(), Quaternion::Euler(0, 0, 90)), 0.01f);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(1).IsName("Block"));
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(1).IsName("Arms.Block"));
}

TEST_F(AnimatorTest, BehavioursEnterUpdateAndExitInOrderAcrossACrossFade) {
    Animator& a = Fighter();
    // The first step only enters the default state and the second is its first update, which gives
    // the first two entries.
    Steps(2);
    a.CrossFade("Attack", 0.1f);  // 0.05 s: 3 frames
    Steps(4);
    // A state gets no Update in the step that enters it, and the source gets Exit in place of
    // Update in the step that completes the fade. In that step the destination is updated before
    // the source exits.
    EXPECT_EQ(journal, (std::vector<std::string>{"Fighter:idle.Enter",   // the default state, first step
                                                 "Fighter:idle.Update",  //
                                                 "Fighter:attack.Enter",
                                                 "Fighter:idle.Update",  // the fade starts; the source plays on
                                                 "Fighter:idle.Update", "Fighter:attack.Update",  // both play
                                                 "Fighter:attack.Update", "Fighter:idle.Exit",    // the fade completes
                                                 "Fighter:attack.Update"}));
    // Behaviours are listed in the order of the states in the controller: Idle's is 0 and Attack's
    // is 1.
    const Journal* attack = a.GetBehaviours<Journal>()[1];
    EXPECT_EQ(attack->label, "attack");
    EXPECT_EQ(attack->enteredName, "Attack");
    // Enter runs before the state's time moves, so it sees 0. The fourth step of the fade then
    // brings the last update to 4/30.
    EXPECT_FLOAT_EQ(attack->enteredAt, 0.0f);
    EXPECT_NEAR(attack->lastTime, 4.0f / 30, 1e-4f);

    // Play switches at once: what plays is left first, then the new state entered.
    journal.clear();
    a.Play("Idle");
    // One step both leaves and enters. The new state is not updated yet, so there is no third
    // entry.
    Steps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"Fighter:attack.Exit", "Fighter:idle.Enter"}));
}

TEST_F(AnimatorTest, EachAnimatorOwnsBehavioursMadeFromTheAuthoredFields) {
    Animator& a = Fighter(kStandard, "A");
    Animator& b = Fighter(kStandard, "B");
    Journal* ja = a.GetBehaviour<Journal>();
    Journal* jb = b.GetBehaviour<Journal>();
    ASSERT_TRUE(ja && jb);
    EXPECT_NE(ja, jb);
    EXPECT_EQ(jb->label, "idle");
    Steps(3);
    // Three steps are one Enter and two Updates.
    EXPECT_EQ(ja->updates, 2);
    // A shared behaviour would show the 100 through the other pointer as well.
    ja->updates = 100;
    EXPECT_EQ(jb->updates, 2);
    // Stepped in the order they were enabled.
    EXPECT_EQ(journal[0], "A:idle.Enter");
    EXPECT_EQ(journal[1], "B:idle.Enter");
}

TEST_F(AnimatorTest, AThrowingBehaviourIsLoggedAndTheOthersStillRun) {
    // The state has no clip, so nothing but the behaviours plays, and the throwing one is listed
    // first to show that the second still gets its call.
    Write("animation/Throw.controller.json", R"({"layers": [{"name": "Base", "states": [{"name": "Idle",
        "behaviours": [{"type": "TestJournal", "fields": {"label": "bad", "throwOnEnter": true}},
                       {"type": "TestJournal", "fields": {"label": "good"}}]}]}]})");
    platform::LogCapture log;
    Animator& a = Fighter("animation/Throw.controller.json");
    Steps(2);
    // A behaviour that threw stays in use: "bad" is updated in the second step like the other.
    EXPECT_EQ(journal, (std::vector<std::string>{"Fighter:bad.Enter", "Fighter:good.Enter", "Fighter:bad.Update",
                                                 "Fighter:good.Update"}));
    // One error in two steps: the failed Enter is not tried again.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("OnStateEnter of TestJournal"), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("enter failed"), std::string::npos);
    EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f / 60, 1e-4f);  // an empty state lasts 1 s
}

TEST_F(AnimatorTest, AnEventFiresOncePerPassAcrossLoopWrapsAndLongSteps) {
    Animator& a = Fighter();
    auto& receiver = a.gameObject().AddComponent<HitReceiver>();
    // Counts by argument, because both events call the same operation and differ only in their
    // string.
    auto count = [&](const char* arg) { return std::count(receiver.calls.begin(), receiver.calls.end(), arg); };
    // One step more than the 60 of a full pass, so the count does not depend on how the sum of
    // sixty rounded frames compares with exactly 1.
    Steps(61);  // start (0 s, first step), mid (0.5 s), start again at the wrap
    EXPECT_EQ(count("idle-start"), 2);
    EXPECT_EQ(count("idle-mid"), 1);
    Steps(60);
    EXPECT_EQ(count("idle-start"), 3);
    EXPECT_EQ(count("idle-mid"), 2);
    // The step goes from about 2.02 to 3.52 and passes 2.5, 3.0 and 3.5. Comparing only the
    // wrapped times of its two ends would lose some of these.
    world->clock().SetTimeScale(90);  // one 1.5 s step: mid, start, mid
    Steps(1);
    EXPECT_EQ(count("idle-start"), 4);
    EXPECT_EQ(count("idle-mid"), 4);

    // Frames that end exactly on an event: it belongs to the frame that reaches it, not to the next one too.
    Animator& exact = Fighter(kStandard, "Exact");
    auto& exactReceiver = exact.gameObject().AddComponent<HitReceiver>();
    // 15/60 s is 0.25 s, so the second frame ends exactly at 0.5 and the fourth exactly at the
    // wrap. An event counted at both ends of a frame would appear twice in the list.
    world->clock().SetTimeScale(15);  // 0.25 s a frame, exact in binary
    Steps(4);                         // 0.25, 0.5, 0.75, 1.0
    EXPECT_EQ(exactReceiver.calls, (std::vector<std::string>{"idle-start", "idle-mid", "idle-start"}));
}

TEST_F(AnimatorTest, EventsOfBothStatesFireDuringACrossFadeToEveryPublisher) {
    std::vector<std::string> trace;
    auto& system = world->GetSystem<platform::AnimationSystem>();
    // The hooks are set on the system of this world, so they see each animator in it; the object's
    // name in the text tells which one acted.
    system.onCrossFade = [&](Animator& a, const std::string& state) {
        trace.push_back(a.name() + " crossfade " + state);
    };
    system.onEvent = [&](Animator& a, const std::string& function, const std::string& arg) {
        trace.push_back(a.name() + " event " + function + " " + arg);
    };
    Animator& a = Fighter();
    auto& receiver = a.gameObject().AddComponent<HitReceiver>();
    auto& counter = a.gameObject().AddComponent<HitCounter>();
    // Stops at 25/60, before Idle's event at 0.5, so that this event falls inside the fade.
    Steps(25);
    a.CrossFade("Attack", 1);  // 30 frames, from idle at 25/60
    // Idle passes 0.5 in the fifth of these frames. Attack reaches 0.25 s, its second event, in
    // the fifteenth, with the fade still half way.
    Steps(15);
    EXPECT_TRUE(a.IsInTransition(0));
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"idle-start", "attack-start", "idle-mid", "attack"}));
    // The receiver and the counter sit on the same object, and each gets all four events.
    EXPECT_EQ(counter.count, 4);
    // The hook reports an event once however many components receive it: four event lines here for
    // eight calls. The cross-fade is reported before the first event of its target.
    EXPECT_EQ(trace, (std::vector<std::string>{"Fighter event Hit idle-start", "Fighter crossfade Attack",
                                               "Fighter event Hit attack-start", "Fighter event Hit idle-mid",
                                               "Fighter event Hit attack"}));
}

// An attack's shape in miniature: a clip event raises a flag and the state's exit behaviour lowers it.
class RaiseFlag : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<RaiseFlag>& t) { t.Operation("Raise", &RaiseFlag::Raise); }
    void Raise(const std::string&) {
        journal->push_back("event");
        // Looks for the animator on its own object, so the component has to sit beside one.
        gameObject().GetComponent<Animator>()->SetBool("Flag", true);
    }
    // Set by the test after AddComponent and before the first step, because Raise uses it without
    // a null check.
    std::vector<std::string>* journal = nullptr;
};
class LowerFlagOnExit : public platform::StateMachineBehaviour {
public:
    // There is nothing to author, but registering the type still calls for a Describe.
    static void Describe(platform::TypeBuilder<LowerFlagOnExit>&) {}
    void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override {
        // Noted before the flag is lowered, so the journal shows the order of event and exit and
        // the parameter shows which of the two had the last word.
        if (gJournal) gJournal->push_back("exit");
        a.SetBool("Flag", false);
    }
};

TEST_F(AnimatorTest, AStatesEventsUpToTheMomentItIsLeftFireBeforeItsExitAndNoneAfter) {
    platform::RegisterComponent<RaiseFlag>("TestRaiseFlag");
    platform::RegisterBehaviour<LowerFlagOnExit>("TestLowerFlagOnExit");
    // Frames of 1/16 s (exact in binary) over a 1 s clip: the cross-fade is asked for at 0.5, runs three frames
    // (0.375 of Block's 0.5 s) and leaves Swing at 0.6875.
    struct Case {
        // In seconds, which equals normalized time here because the clip is 1 s long.
        // std::to_string writes six decimals, enough for 0.6875 to reach the JSON unchanged.
        double eventAt;
        bool fires;
    };
    const Case cases[] = {
        {0.25, true},    // well before the cross-fade
        {0.5, true},     // on the frame it is asked for
        {0.55, true},    // the fade's first frame
        {0.6, true},     // its second
        {0.65, true},    // the frame it completes in: the flag stuck on when this fired after the exit
        {0.6875, true},  // the very moment Swing is left
        {0.7, false},    // after it: never
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("event at " + std::to_string(c.eventAt));
        journal.clear();
        const std::string clip = "animation/clips/Swing" + std::to_string(n) + ".json";
        // The number goes up only after both names have used it, so clip and controller of a case
        // match and no path is used twice.
        const std::string controller = "animation/Swing" + std::to_string(n++) + ".controller.json";
        Write(clip, R"({"length": 1, "events": [{"time": )" + std::to_string(c.eventAt) +
                        R"(, "function": "Raise", "stringParameter": ""}]})");
        Write(controller, R"({"parameters": [{"name": "Flag", "kind": "bool"}],
            "layers": [{"name": "Base", "defaultState": "Swing", "states": [
                {"name": "Swing", "clip": ")" +
                              clip + R"(", "behaviours": [{"type": "TestLowerFlagOnExit"}]},
                {"name": "Block", "clip": "animation/clips/Block.json"}]}]})");
        // A new world drops the fighter of the case before and starts a new clock, so the time
        // scale has to be set again.
        world = std::make_unique<platform::World>();
        // 3.75 times 1/60 s is the 1/16 s frame.
        world->clock().SetTimeScale(3.75f);
        Animator& a = Fighter(controller);
        a.gameObject().AddComponent<RaiseFlag>().journal = &journal;
        // Eight frames of 1/16 s bring Swing to exactly 0.5, the moment the cross-fade is asked
        // for.
        Steps(8);
        a.CrossFade("Block", 0.375f);
        // Swing is at 0.625 after these two frames, and the third brings it to 0.6875, where the
        // fade ends.
        Steps(2);
        EXPECT_TRUE(a.IsInTransition(0));
        Steps(1);
        EXPECT_FALSE(a.IsInTransition(0));
        // Had Swing played on, it would have passed 0.7 in the first of these frames, so a late
        // event would have had time to show up.
        Steps(10);
        const std::vector<std::string> expected =
            c.fires ? std::vector<std::string>{"event", "exit"} : std::vector<std::string>{"exit"};
        // Comparing the whole journal catches a second event or a second exit as well as a wrong
        // order.
        EXPECT_EQ(journal, expected);
        // Holds in both kinds of case: either the exit lowered the flag after the event or nothing
        // raised it.
        EXPECT_FALSE(a.GetBool("Flag"));
    }
}

TEST_F(AnimatorTest, AnEventNobodyPublishesLogsOneLine) {
    Write("animation/clips/Shout.json",
          R"({"length": 1, "events": [{"time": 0.1, "function": "Shout", "stringParameter": "x"}]})");
    Write("animation/Shout.controller.json",
          R"({"layers": [{"name": "Base", "states": [{"name": "S", "clip": "animation/clips/Shout.json"}]}]})");
    Fighter("animation/Shout.controller.json");
    platform::LogCapture log;
    // Ten frames are 0.167 s, enough to pass the event at 0.1 s once.
    Steps(10);
    // All captured lines are compared, so neither a repeat nor some other message may appear.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"no component on 'Fighter' publishes the operation 'Shout'"}));
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectAlongItsFacingOnlyWhenApplied) {
    struct Case {
        bool apply;
        int frames;
        float distance;
    };
    // Two units a second: 30 frames give 1 and 90 give 3. The longer walk crosses the loop's wrap,
    // where the root motion must carry on and not jump back to its first key. Without
    // applyRootMotion the object stays where it is.
    for (const Case c : {Case{true, 30, 1.0f}, Case{true, 90, 3.0f}, Case{false, 90, 0.0f}}) {
        Animator& a = Fighter(kStandard, "Walker");
        a.applyRootMotion = c.apply;
        // Starts away from the origin to show that the motion is added to the position and does
        // not replace it.
        a.transform().SetLocalPosition({5, 0, 0});
        // The clip moves along z; turned by 90 degrees about y, that becomes world x, so z must
        // stay 0.
        a.transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));  // facing +x
        a.Play("Walk");
        Steps(c.frames);
        const Vector3 p = a.transform().position();
        EXPECT_NEAR(p.x, 5 + c.distance, 1e-3f) << c.apply << " " << c.frames;
        EXPECT_NEAR(p.z, 0, 1e-3f);
        world->Destroy(a.gameObject());
        // Removes this walker before the next case makes one with the same name.
        Steps(1);
    }
}

TEST_F(AnimatorTest, GetBoneTransformUsesTheAuthoredBoneMapThenBoneNames) {
    // The hand object is called Grip, so only the authored map can lead to it. Head is not in the
    // map and is found by its name. LeftFoot has a map entry whose path leads nowhere, and Jaw has
    // neither an entry nor an object.
    Write("scenes/S.json", R"({"name": "S", "objects": [{"name": "Model",
        "components": [{"type": "Animator", "fields": {"controller": "animation/Standard.controller.json",
            "bones": [{"bone": "RightHand", "path": "Hips/Spine/Chest/RightUpperArm/RightLowerArm/Grip"},
                      {"bone": "LeftFoot", "path": "Hips/Nowhere"}]}}],
        "children": [{"name": "Hips", "children": [{"name": "Spine", "children": [{"name": "Chest", "children": [
            {"name": "Neck", "children": [{"name": "Head"}]},
            {"name": "RightUpperArm", "children": [{"name": "RightLowerArm", "children": [{"name": "Grip"}]}]}]}]}]}]}]})");
    // The capture begins before the scene is built, so a message about the bone map is caught
    // whether it comes then or at the lookup.
    platform::LogCapture log;
    platform::BuildScene(*world, *assets, "scenes/S.json");
    Animator& a = *world->Find("Model")->GetComponent<Animator>();
    using platform::HumanBodyBones;
    EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::RightHand),
              &world->Find("Model/Hips/Spine/Chest/RightUpperArm/RightLowerArm/Grip")->transform());
    EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::Head), &world->Find("Model/Hips/Spine/Chest/Neck/Head")->transform());
    EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::LeftFoot), nullptr);
    EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::Jaw), nullptr);
    // LastBone marks the end of the enum and is no bone; asking for it gives null like a bone that
    // isn't found.
    EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::LastBone), nullptr);
    EXPECT_TRUE(log.Contains("Animator on 'Model': no object at the bone path 'Hips/Nowhere' for LeftFoot"));
    // The hand was already looked up above. After its object is gone the animator has to answer
    // null and not a pointer it kept.
    world->Destroy(*world->Find("Model/Hips/Spine/Chest/RightUpperArm/RightLowerArm/Grip"));
    Steps(1);
    EXPECT_EQ(a.GetBoneTransform(HumanBodyBones::RightHand), nullptr);
}

TEST_F(AnimatorTest, ADisabledAnimatorStandsStillAndStartsOverWhenEnabledUnlessToldToKeepItsState) {
    for (bool keep : {false, true}) {
        Animator& a = Fighter(kStandard, keep ? "Keeper" : "Resetter");
        a.keepAnimatorStateOnDisable = keep;
        a.SetBool("Ready", true);
        a.Play("Attack");
        Steps(3);
        a.SetEnabled(false);
        Steps(5);
        // The five disabled steps add nothing: the time is still that of the three before.
        EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 3.0f / 30, 1e-4f);
        a.SetEnabled(true);
        // Read before another step, so the reset to the defaults has to happen in SetEnabled
        // itself. For the Resetter, Ready is false again and the state is no longer Attack.
        EXPECT_EQ(a.GetBool("Ready"), keep);
        EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).IsName("Attack"), keep);
        Steps(1);
        // The Keeper goes on to the fourth of Attack's 30 frames; the Resetter has played one of
        // Idle's 60.
        EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, keep ? 4.0f / 30 : 1.0f / 60, 1e-4f) << keep;
        world->Destroy(a.gameObject());
        Steps(1);
    }
    // Both animators were destroyed and a step has run since, so the system must have let go of
    // them.
    EXPECT_EQ(world->GetSystem<platform::AnimationSystem>().Count(), 0);
}

}  // namespace
}  // namespace animtest
