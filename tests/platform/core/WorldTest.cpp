// Object lifecycle, references, destruction, scenes, lookups, named operations and the error boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/Fields.h"
#include "platform/core/World.h"

namespace {

using platform::Component;
using platform::GameObject;
using platform::Ref;
using platform::World;

// Components are made by the world and know nothing of the fixture, so their hooks reach its
// journal through this pointer. It is null outside a test, and Note then does nothing.
std::vector<std::string>* gJournal = nullptr;

// Entries have the form object name, dot, hook, such as "A.Awake", so one journal can show the
// order of hooks across several objects.
void Note(const Component& c, const std::string& what) {
    if (gJournal) gJournal->push_back(c.name() + "." + what);
}

// Writes each lifecycle hook to the journal but only counts updates. That keeps the expected
// journals the same however many frames a test steps through.
class Recorder : public Component {
public:
    void Awake() override { Note(*this, "Awake"); }
    void OnEnable() override { Note(*this, "OnEnable"); }
    void Start() override { Note(*this, "Start"); }
    void Update() override {
        // Counted before the throw, so a failing Update still shows that it was called.
        ++updates;
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void OnDisable() override { Note(*this, "OnDisable"); }
    void OnDestroy() override { Note(*this, "OnDestroy"); }
    void Ping() { Note(*this, "Ping"); }
    void Say(const std::string& arg) { Note(*this, "Say(" + arg + ")"); }
    // Makes the two methods callable by name through SendMessage, one without an argument and one
    // with a string.
    static void Describe(platform::TypeBuilder<Recorder>& t) {
        t.Operation("Ping", &Recorder::Ping).Operation("Say", &Recorder::Say);
    }
    int updates = 0;
    bool throwInUpdate = false;
};

// Creates an object in the middle of a frame, while the world is walking its updates. It is never
// registered, which shows that a component can be added and updated without that.
class Spawner : public Component {
public:
    void Update() override {
        if (!spawned) {
            // Set before the creation, so later frames add no second object even if creating one
            // threw.
            spawned = true;
            gameObject().world().CreateObject("Spawned").AddComponent<Recorder>();
        }
    }
    bool spawned = false;
};

// Registered classes: one that only starts, and one whose Update comes from its registered base.
class Starter : public Component {
public:
    void Start() override { Note(*this, "Start"); }
};
// Overrides nothing, so its Update can only be found through Recorder, the base given when it is
// registered.
class Heir : public Recorder {};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RegisterComponent<Recorder>("Recorder");
        // From here on hooks write into this test's journal. Each test's world is local to its
        // body and so is destroyed before TearDown clears the pointer.
        gJournal = &journal;
    }
    void TearDown() override { gJournal = nullptr; }
    std::vector<std::string> journal;
    // Belongs to the fixture, which is new for each test, so a count of errors covers that test
    // alone.
    platform::LogCapture log;
};

TEST_F(WorldTest, AwakeAndOnEnableAtCreationStartBeforeTheFirstUpdate) {
    World world;
    auto& r = world.CreateObject("A").AddComponent<Recorder>();
    // Both hooks have run inside AddComponent, before any step.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    world.Step();
    EXPECT_EQ(journal.back(), "A.Start");
    // Start and the first Update fall in the same step.
    EXPECT_EQ(r.updates, 1);
}

TEST_F(WorldTest, OnlyClassesWithAnUpdateOfTheirOwnOrTheirBasesJoinTheUpdateWalk) {
    const auto& starter = platform::RegisterComponent<Starter>("Starter");
    const auto& heir = platform::RegisterComponent<Heir, Recorder>("Heir");
    // The flag is worked out at registration. A class without an Update can then be left out of
    // the per-frame walk altogether.
    EXPECT_FALSE(starter.updates);
    EXPECT_TRUE(heir.updates);
    World world;
    world.CreateObject("S").AddComponent<Starter>();
    auto& h = world.CreateObject("H").AddComponent<Heir>();
    world.Step();
    world.Step();
    // Starter records only its Start. Two steps were made, yet each Start appears once.
    EXPECT_EQ(journal, (std::vector<std::string>{"H.Awake", "H.OnEnable", "S.Start", "H.Start"}));
    EXPECT_EQ(h.updates, 2);  // through Recorder's Update
}

TEST_F(WorldTest, ABuildBatchRunsEveryAwakeBeforeAnyStart) {
    World world;
    // Between BeginBuild and EndBuild components are added but no hook runs, so an Awake can count
    // on the whole batch being there.
    world.BeginBuild();
    world.CreateObject("A").AddComponent<Recorder>();
    world.CreateObject("B").AddComponent<Recorder>();
    EXPECT_TRUE(journal.empty());
    world.EndBuild();
    world.Step();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start"}));
}

TEST_F(WorldTest, AComponentCreatedDuringAFrameStartsAtTheNextStep) {
    World world;
    world.CreateObject("S").AddComponent<Spawner>();
    world.Step();  // Spawner's Update creates "Spawned"
    EXPECT_EQ(journal, (std::vector<std::string>{"Spawned.Awake", "Spawned.OnEnable"}));
    auto* spawned = world.Find("Spawned")->GetComponent<Recorder>();
    // It woke at once but was not taken into the walk already under way, so its first Update comes
    // with its Start in the next step.
    EXPECT_EQ(spawned->updates, 0);
    world.Step();
    EXPECT_EQ(journal.back(), "Spawned.Start");
    EXPECT_EQ(spawned->updates, 1);
}

TEST_F(WorldTest, InactiveObjectsWakeWhenFirstActivated) {
    World world;
    auto& go = world.CreateObject("A");
    // Must come before AddComponent; on an active object the component would wake as soon as it
    // was added.
    go.SetActive(false);
    auto& r = go.AddComponent<Recorder>();
    world.Step();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(r.updates, 0);
    go.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    world.Step();
    EXPECT_EQ(journal.back(), "A.Start");
    go.SetActive(false);
    EXPECT_EQ(journal.back(), "A.OnDisable");
}

TEST_F(WorldTest, StartWaitsUntilActiveAndEnabledAndKeepsCreationOrder) {
    World world;
    auto& a = world.CreateObject("A");
    a.SetActive(false);
    a.AddComponent<Recorder>();
    auto& b = world.CreateObject("B");
    b.SetActive(false);
    b.AddComponent<Recorder>();
    auto& c = world.CreateObject("C").AddComponent<Recorder>();
    // C was added while active and enabled, so it has already woken; disabling it afterwards puts
    // off only its Start. The other three sit on inactive objects and have run nothing.
    c.SetEnabled(false);
    auto& d = world.CreateObject("D");
    d.SetActive(false);
    d.AddComponent<Recorder>();
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"C.Awake", "C.OnEnable", "C.OnDisable"}));

    journal.clear();
    b.SetActive(true);  // activated in another order than they were made in
    c.SetEnabled(true);
    a.SetActive(true);
    d.SetActive(true);
    d.SetActive(false);  // and off again before the step: no Start yet
    world.Step();
    // C gets no second Awake, since that runs once in a component's life. The starts follow
    // creation order A, B, C although activation went B, C, A, and D is passed over because it is
    // off when the step begins.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"B.Awake", "B.OnEnable", "C.OnEnable", "A.Awake", "A.OnEnable", "D.Awake",
                                        "D.OnEnable", "D.OnDisable", "A.Start", "B.Start", "C.Start"}));
    journal.clear();
    d.SetActive(true);
    // D keeps its place in the queue and starts once it is active. The second step shows that
    // Start does not repeat.
    world.Step();
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"D.OnEnable", "D.Start"}));
}

TEST_F(WorldTest, AComponentCacheLooksAgainWhenTheObjectsComponentsChange) {
    World world;
    auto& go = world.CreateObject("A");
    platform::ComponentCache<Recorder> cache;
    // An empty result must not stick: the next look, after a component was added, has to find it.
    EXPECT_EQ(cache.Get(go), nullptr);
    auto& first = go.AddComponent<Recorder>();
    EXPECT_EQ(cache.Get(go), &first);
    auto& second = go.AddComponent<Recorder>();
    EXPECT_EQ(cache.Get(go), &first);
    world.Destroy(first);  // gone for look-ups at once, freed at the end of the frame
    EXPECT_EQ(cache.Get(go), &second);
    world.Step();
    EXPECT_EQ(cache.Get(go), &second);
    // The same cache asked about another object must not answer with the component of the first.
    auto& other = world.CreateObject("B").AddComponent<Recorder>();
    EXPECT_EQ(cache.Get(other.gameObject()), &other);
}

TEST_F(WorldTest, DestroyTakesEffectAtTheEndOfTheFrameWithChildren) {
    World world;
    auto& parent = world.CreateObject("P");
    parent.AddComponent<Recorder>();
    auto& child = world.CreateObject("C", &parent.transform());
    Ref<Recorder> childRef = &child.AddComponent<Recorder>();
    Ref<GameObject> parentRef = &parent;
    journal.clear();

    // Only marks the object; the removal, with its children and all their hooks, happens at the
    // end of the step.
    world.Destroy(parent);
    EXPECT_TRUE(parentRef);  // still there until the frame ends
    EXPECT_TRUE(childRef);
    world.Step();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(childRef.Get(), nullptr);
    // Every OnDisable comes before the first OnDestroy, and within each round the parent goes
    // before the child.
    EXPECT_EQ(journal, (std::vector<std::string>{"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
    EXPECT_EQ(world.Find("P"), nullptr);
}

TEST_F(WorldTest, AStaleReferenceNeverReachesTheObjectThatReusesItsSlot) {
    World world;
    Ref<GameObject> old = &world.CreateObject("Old");
    world.Destroy(*old);
    world.Step();
    GameObject& fresh = world.CreateObject("Fresh");
    // The new object sits in the very slot the old one had, so the index alone cannot tell them
    // apart and the reference must compare something more.
    EXPECT_EQ(fresh.Handle().index, old.Handle().index);
    EXPECT_FALSE(old);
    // Access through the arrow throws on a dead reference, where Get returns null.
    EXPECT_THROW(old->name(), platform::MissingReferenceError);
}

TEST_F(WorldTest, ReferencesFromAnEarlierWorldReadAsEmpty) {
    Ref<GameObject> fromFirst;
    {
        World first;
        fromFirst = &first.CreateObject("A");
    }
    World second;
    second.CreateObject("A");
    // The reference outlives its world, so testing it must not touch that world's memory, nor
    // match the object in the second one.
    EXPECT_FALSE(fromFirst);
}

TEST_F(WorldTest, QueuedSceneLoadReplacesAllButSurvivorsAtTheEndOfTheFrame) {
    World world;
    world.RegisterScene("One", [](World& w) { w.CreateObject("FromOne").AddComponent<Recorder>(); });
    world.RegisterScene("Two", [](World& w) { w.CreateObject("FromTwo").AddComponent<Recorder>(); });
    std::vector<std::string> loaded;
    world.onSceneLoaded = [&](const std::string& s) { loaded.push_back(s); };
    world.LoadSceneNow("One");
    auto& keeper = world.CreateObject("Keeper");
    // Only Keeper is marked; Child survives because it hangs below it.
    world.DontDestroyOnLoad(keeper);
    world.CreateObject("Child", &keeper.transform());

    EXPECT_TRUE(world.LoadScene("Two"));
    EXPECT_NE(world.Find("FromOne"), nullptr);  // queued, not done
    journal.clear();
    // FromOne still gets this whole frame, so its Start runs before the queued load removes it at
    // the end.
    world.Step();
    EXPECT_EQ(world.Find("FromOne"), nullptr);
    EXPECT_NE(world.Find("FromTwo"), nullptr);
    EXPECT_NE(world.Find("Keeper/Child"), nullptr);
    EXPECT_EQ(world.ActiveScene(), "Two");
    EXPECT_EQ(loaded, (std::vector<std::string>{"One", "Two"}));
    // The old scene's hooks run before the new scene wakes.
    EXPECT_EQ(journal, (std::vector<std::string>{"FromOne.Start", "FromOne.OnDisable", "FromOne.OnDestroy",
                                                 "FromTwo.Awake", "FromTwo.OnEnable"}));
}

TEST_F(WorldTest, UnknownScenesLogAndChangeNothing) {
    World world;
    world.RegisterScene("One", [](World& w) { w.CreateObject("FromOne"); });
    world.LoadSceneNow("One");
    EXPECT_FALSE(world.LoadScene("Nope"));
    EXPECT_FALSE(world.LoadScene(7));
    // Loads take effect at the end of a step, so a wrongly queued one would only show after this.
    world.Step();
    EXPECT_NE(world.Find("FromOne"), nullptr);
    EXPECT_TRUE(log.Contains("no scene named 'Nope'"));
    EXPECT_TRUE(log.Contains("build index 7"));
}

// An error that repeats every frame is one line, and one more with its count once it stops: a broken reference
// in an Update once wrote 385,445 lines in one match.
TEST_F(WorldTest, AThrowingCallbackIsLoggedOnceWhileItRepeatsAndTheFrameGoesOn) {
    World world;
    auto& failing = world.CreateObject("Bad").AddComponent<Recorder>();
    auto& good = world.CreateObject("Good").AddComponent<Recorder>();
    failing.throwInUpdate = true;
    for (int i = 0; i < 300; ++i) world.Step();
    // Neither the other component nor the failing one drops out: an exception ends that one call,
    // and both are called again in the next frame.
    EXPECT_EQ(good.updates, 300);
    EXPECT_EQ(failing.updates, 300);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Update of Recorder on 'Bad': boom");
    failing.throwInUpdate = false;
    // The closing line is held back until the error has stayed away for a while; 61 quiet steps
    // are enough for it.
    for (int i = 0; i < 61; ++i) world.Step();
    ASSERT_EQ(log.Errors().size(), 2u);
    // Of 300 failures the first was logged in full when it happened, which leaves 299 for the
    // count.
    EXPECT_EQ(log.Errors()[1], "Update of Recorder on 'Bad': boom (and 299 times more, over 300 frames)");
    // Once it has stopped, a new failure is news again.
    failing.throwInUpdate = true;
    world.Step();
    EXPECT_EQ(log.Errors().size(), 3u);
}

TEST_F(WorldTest, LookupsSearchInTheDocumentedOrder) {
    World world;
    auto& root = world.CreateObject("Root");
    auto& rootRec = root.AddComponent<Recorder>();
    auto& a = world.CreateObject("A", &root.transform());
    auto& a1 = world.CreateObject("A1", &a.transform());
    auto& a1Rec = a1.AddComponent<Recorder>();
    auto& b = world.CreateObject("B", &root.transform());
    auto& bRec = b.AddComponent<Recorder>();

    EXPECT_EQ(a1.GetComponentInParent<Recorder>(), &a1Rec);  // self first
    EXPECT_EQ(a.GetComponentInParent<Recorder>(), &rootRec);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &rootRec);
    EXPECT_EQ(a.GetComponentInChildren<Recorder>(), &a1Rec);
    // Depth first: Root itself, then A's branch down to A1, then B.
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{&rootRec, &a1Rec, &bRec}));
    a1.SetActive(false);
    // Inactive objects are skipped unless the caller passes true. Find by path does not skip them,
    // as the look-up of Root/A/A1 below shows.
    EXPECT_EQ(a.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(a.GetComponentInChildren<Recorder>(true), &a1Rec);
    EXPECT_EQ(world.Find("Root/A/A1"), &a1);
    EXPECT_EQ(root.transform().Find("B"), &b.transform());
    EXPECT_EQ(world.Find("Root/Missing"), nullptr);
    // By name at any depth, depth first in child order; neither the object itself nor one being destroyed counts.
    auto& deepB = world.CreateObject("B", &a1.transform());
    // The deeper B wins because A, the branch that holds it, comes before Root's own child B.
    EXPECT_EQ(root.transform().FindDescendant("B"), &deepB.transform());
    EXPECT_EQ(b.transform().FindDescendant("B"), nullptr);
    // Destroyed objects vanish from this search at once, without waiting for the end of the frame.
    world.Destroy(deepB);
    EXPECT_EQ(root.transform().FindDescendant("B"), &b.transform());
}

TEST_F(WorldTest, ReparentingKeepsTheWorldPoseOrTheLocalPlacement) {
    World world;
    auto& holder = world.CreateObject("Holder");
    holder.transform().SetLocalPosition({10, 0, 0});
    holder.transform().SetLocalEulerAngles({0, 90, 0});
    auto& item = world.CreateObject("Item");
    item.transform().SetLocalPosition({1, 2, 3});

    // With true the world position stays at (1, 2, 3) and the local placement is recomputed
    // against the moved and turned holder. That passes through float rotations, hence the
    // tolerance below.
    item.transform().SetParent(&holder.transform(), true);
    const auto p = item.transform().position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);

    item.transform().SetParent(nullptr, false);
    item.transform().SetLocalPosition({1, 0, 0});
    // With false the local numbers stay as they are and the world position follows from the new
    // parent.
    item.transform().SetParent(&holder.transform(), false);
    const auto q = item.transform().position();  // local (1,0,0) turned 90 degrees about Y, then moved
    // Turning (1, 0, 0) by 90 degrees about Y gives (0, 0, -1) here; adding the holder's (10, 0,
    // 0) gives (10, 0, -1).
    EXPECT_NEAR(q.x, 10, 1e-4);
    EXPECT_NEAR(q.z, -1, 1e-4);
}

TEST_F(WorldTest, NamedOperationsReachEveryPublisherAndUnknownNamesLog) {
    World world;
    auto& go = world.CreateObject("Target");
    go.AddComponent<Recorder>();
    go.AddComponent<Spawner>();  // publishes nothing
    // The result counts the components that took the call: one, although the object has two.
    EXPECT_EQ(world.SendMessage(go, "Ping"), 1);
    EXPECT_EQ(world.SendMessage(go, "Say", "hello"), 1);
    EXPECT_EQ(journal.back(), "Target.Say(hello)");
    // A name nobody publishes gives 0 and a log line, not an exception.
    EXPECT_EQ(world.SendMessage(go, "Nobody"), 0);
    EXPECT_TRUE(log.Contains("no component on 'Target' publishes the operation 'Nobody'"));
}

TEST_F(WorldTest, CheckedAccessNamesTheListAndIsCaughtAtTheBoundary) {
    World world;
    auto& r = world.CreateObject("A").AddComponent<Recorder>();
    std::vector<int> list{1, 2, 3};
    // The valid indices are 0 to 2, so index 3 is the first one outside. Guard catches the
    // exception, logs it under the given label with the component's type and object, and returns
    // false.
    EXPECT_FALSE(world.Guard("Init", &r, [&] { platform::At(list, 3, "the phase row"); }));
    EXPECT_TRUE(log.Contains("Init of Recorder on 'A': index 3 is outside the phase row (3 entries)"));
}

}  // namespace
