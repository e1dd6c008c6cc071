// The world's object table, lifecycle, destroy queue, scene loads and frame step.
#include "platform/core/World.h"

#include <cxxabi.h>

#include <algorithm>
#include <stdexcept>

#include "platform/core/CurrentStack.h"
#include "platform/core/Types.h"

namespace platform {
namespace {

// Runs a world of game objects from creation to destruction and advances it one frame per Step.
// Components attached to an active object get Awake and OnEnable at once, or when the outermost
// build ends, and then wait for RunStarts before they update. Destroy only marks and queues;
// EndOfFrame runs the closing hooks, frees the objects and then performs a requested scene load.
// Hooks can change the world while its lists are walked, so many walks use copies, indexes,
// handles or a cursor. The GameObject and Component methods at the end hand their state changes to
// the world.
uint32_t gNextSerial = 1;

}  // namespace

// Asks only the world on top of the stack; with no world at all the result is nullptr rather than
// an exception, unlike World::Current.
Object* ResolveHandle(const ObjectHandle& handle) {
    World* world = CurrentStack<World>::Top();
    return world ? world->Resolve(handle) : nullptr;
}

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is released with free once copied; on
    // failure the pointer is null and free ignores it.
    std::free(demangled);
    // Namespaces say little in a log line.
    const auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

void ThrowIndexError(std::string_view what, long long index, size_t size) {
    throw std::out_of_range("index " + std::to_string(index) + " is outside " + std::string(what) + " (" +
                            std::to_string(size) + " entries)");
}

// The serial goes into each handle this world issues, so a handle from one world does not match an
// object at the same index in another.
World::World() : serial_(gNextSerial++) {
    slots_.emplace_back();  // index 0 stays unused
    CurrentStack<World>::Push(this);
}

World::~World() {
    tearingDown_ = true;
    // Destroy every root, persistent ones too, with their hooks.
    const auto roots = roots_;
    for (GameObject* root : roots) Destroy(*root);
    // Runs the queued destruction now. With tearingDown_ set, a scene that a closing hook asks for
    // is not built.
    EndOfFrame();
    for (auto& entry : routines_) KillRoutine(entry);
    // Systems go after the objects, because closing hooks may still use them, for instance to
    // remove a UI event receiver.
    systems_.clear();
    ReportRepeats(true);
    // Left until last, so that hooks run during teardown can still reach this world through
    // Current while it is the top one.
    CurrentStack<World>::Remove(this);
}

World& World::Current() {
    World* world = CurrentStack<World>::Top();
    if (!world) throw std::logic_error("no engine world exists");
    return *world;
}

World* World::CurrentOrNull() { return CurrentStack<World>::Top(); }

void World::Register(Object& object) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // The handle takes the slot's present generation. A slot freed at generation 3 is handed out
    // again with 4, which tells its new object from the old one.
    slots_[index].object = &object;
    object.handle_ = {serial_, index, slots_[index].generation};
}

void World::Unregister(Object& object) {
    const ObjectHandle h = object.handle_;
    if (h.world != serial_ || h.index >= slots_.size()) return;
    Slot& slot = slots_[h.index];
    // Guards against a repeated call: once the slot is empty or holds another object, nothing is
    // freed twice.
    if (slot.object != &object) return;
    slot.object = nullptr;
    ++slot.generation;
    freeSlots_.push_back(h.index);
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this));
    GameObject& object = *owned;
    object.name_ = std::move(name);
    object.scene_ = activeScene_;
    // Registered before the transform is attached, so the object already has its handle when its
    // first component arrives.
    Register(object);
    objects_.push_back(std::move(owned));
    auto transform = std::make_unique<Transform>();
    object.transform_ = transform.get();
    object.Attach(std::move(transform), false);
    if (parent) {
        // Links the transform directly, so the new object keeps its default local placement under
        // the parent. A root has no parent link and is listed in roots_ instead; an object is
        // reachable through one or the other.
        object.transform_->parent_ = parent;
        parent->children_.push_back(object.transform_);
    } else {
        roots_.push_back(&object);
    }
    return object;
}

void World::BeginBuild() { ++buildDepth_; }

void World::EndBuild() {
    // Builds nest, and only the outermost end runs the hooks: with depth 2 the first EndBuild
    // leaves 1 and returns, the second reaches 0 and goes on. A call without a matching BeginBuild
    // does nothing.
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    auto queue = std::move(buildQueue_);
    buildQueue_.clear();
    for (Component* c : queue) {
        if (c->IsDestroying()) continue;
        // Components of objects left inactive by the build are passed over; they get Awake when
        // their object first becomes active.
        if (c->gameObject().activeInHierarchy()) ActivateComponent(*c);
    }
}

void World::DiscardBuild() {
    // Closes the build without running hooks. Inside an outer build it only lowers the depth, and
    // the queue stays for the outer end.
    if (buildDepth_ > 0 && --buildDepth_ == 0) buildQueue_.clear();
}

void World::OnComponentAttached(Component& component, bool runHooks) {
    Register(component);
    // Transforms get a handle but no hooks, no order number and no place among the behaviours.
    if (dynamic_cast<Transform*>(&component)) return;
    // The number only rises, so appending keeps behaviours_ sorted by it. The start batch and the
    // binary searches in updating_ rely on the same order.
    component.order_ = nextComponentOrder_++;
    behaviours_.push_back(&component);
    if (!runHooks) return;
    if (buildDepth_ > 0) {
        // Awake waits until the build ends, so it can find objects that are created later in the
        // same build.
        buildQueue_.push_back(&component);
    } else if (component.gameObject().activeInHierarchy()) {
        ActivateComponent(component);
    }
}

void World::ActivateComponent(Component& c) {
    if (!c.awoken_) {
        // Set before the call, so that an activation from inside Awake does not run it again.
        // Awake does not look at enabled_: a disabled component on an active object still gets it,
        // but no OnEnable.
        c.awoken_ = true;
        Guard("Awake", &c, [&] { c.Awake(); });
    }
    // Awake may have deactivated the object, disabled the component or destroyed it.
    if (c.enabled_ && !c.enabledCalled_ && !c.IsDestroying() && c.gameObject().activeInHierarchy()) {
        // Pairs OnEnable with OnDisable: only a component with this flag set gets OnDisable, and
        // it gets it once.
        c.enabledCalled_ = true;
        // Only an active component waits for its Start; one that goes inactive first is queued again on return.
        if (!c.started_)
            pendingStart_.push_back(&c);
        else
            AddUpdating(c);
        Guard("OnEnable", &c, [&] { c.OnEnable(); });
    }
}

void World::DeactivateComponent(Component& c) {
    // Routines stop with the object's activity, even for a component that was never enabled.
    // Component::SetEnabled(false) does not come through here and leaves them running.
    StopRoutines(c, {}, true);
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        RemoveUpdating(c);
        Guard("OnDisable", &c, [&] { c.OnDisable(); });
    }
}

// The components that may update, kept in creation order as behaviours_ is. RunUpdates walks it with a cursor:
// one that joins or leaves behind the cursor shifts it, so each is visited as a walk over every component
// checking its flags at its turn would visit it. A registered class without an Update of its own (most of the
// UI, colliders, sources) has nothing to run and stays out of the walk.
void World::AddUpdating(Component& c) {
    // A class without registered type information stays in the walk, as nothing tells whether it
    // has an Update.
    if (c.type_ && !c.type_->updates) return;
    const auto at = std::lower_bound(updating_.begin(), updating_.end(), c.order_,
                                     [](const Component* a, uint64_t order) { return a->order_ < order; });
    if (at != updating_.end() && *at == &c) return;
    const size_t index = static_cast<size_t>(at - updating_.begin());
    updating_.insert(at, &c);
    // Keeps the cursor on the same next component. With the cursor at 3, an insert at 1 moves it
    // to 4; without that, the component just visited would update twice. An insert at exactly 3
    // leaves the cursor alone, so the newcomer is visited next.
    if (index < nextUpdate_) ++nextUpdate_;
}

void World::RemoveUpdating(Component& c) {
    const auto at = std::lower_bound(updating_.begin(), updating_.end(), c.order_,
                                     [](const Component* a, uint64_t order) { return a->order_ < order; });
    if (at == updating_.end() || *at != &c) return;
    const size_t index = static_cast<size_t>(at - updating_.begin());
    updating_.erase(at);
    // A component at index 2 that removes itself in its own Update finds the cursor at 3. It drops
    // to 2, where the following component now stands; otherwise that one would be skipped.
    if (index < nextUpdate_) --nextUpdate_;
}

void World::PropagateActive(GameObject& object, bool becameActive) {
    // Only objects whose own flag is set change state with their ancestors.
    if (!object.activeSelf_) return;
    // Works on a copy of the list, because a hook may attach components to this object while the
    // others are being told.
    const auto components = [&] {
        std::vector<Component*> list;
        for (auto& c : object.components_)
            if (!dynamic_cast<Transform*>(c.get())) list.push_back(c.get());
        return list;
    }();
    for (Component* c : components) {
        if (becameActive)
            ActivateComponent(*c);
        else
            DeactivateComponent(*c);
    }
    // Read after this object's own hooks have run, so children they added are included, and copied
    // because the children's hooks may alter the list.
    const auto children = object.transform_->children_;
    for (Transform* child : children) PropagateActive(child->gameObject(), becameActive);
}

void World::Destroy(Object& object) {
    // A second call for the same object is ignored, which keeps it from being queued twice.
    if (object.destroying_) return;
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        std::vector<GameObject*> all;
        CollectDestroy(*go, all);
        // The whole subtree is marked at once, though its memory stays until EndOfFrame. Later
        // code in this frame can therefore still hold references and test IsDestroying.
        for (GameObject* o : all) {
            o->destroying_ = true;
            ++o->componentsVersion_;
            for (auto& c : o->components_) c->destroying_ = true;
        }
    } else {
        if (dynamic_cast<Transform*>(&object)) {
            Log::Error("a transform cannot be destroyed on its own; destroy its game object");
            return;
        }
        object.destroying_ = true;
        ++static_cast<Component&>(object).gameObject().componentsVersion_;
    }
    destroyQueue_.push_back(object.handle_);
}

void World::CollectDestroy(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.transform_->children_) CollectDestroy(child->gameObject(), out);
}

void World::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.transform_->root().gameObject();
    // Scene loads look at the flag on roots only, so everything under the same root survives along
    // with this object.
    root.persistent_ = true;
}

GameObject* World::Find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    // "/UI/Shop/Buy" gives "UI" here and leaves "Shop/Buy" for the transform's own Find. Without a
    // slash the whole path is the root's name.
    const std::string_view first = path.substr(0, slash);
    for (GameObject* root : roots_) {
        if (root->destroying_ || root->name_ != first) continue;
        if (slash == std::string_view::npos) return root;
        // A root of the right name that lacks the rest of the path does not end the search;
        // another root may share its name.
        if (Transform* t = root->transform_->Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

void World::RegisterScene(std::string name, SceneBuilder builder) {
    scenes_.push_back({std::move(name), std::move(builder)});
}

bool World::LoadScene(std::string_view name) {
    for (size_t i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i].name == name) {
            // Only a request: EndOfFrame performs it after the frame's destruction. A later valid
            // request in the same frame replaces it, and an unknown name leaves an earlier one
            // standing.
            queuedScene_ = static_cast<int>(i);
            return true;
        }
    }
    Log::Error("LoadScene: there is no scene named '" + std::string(name) + "'; the running scene stays");
    return false;
}

bool World::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
        Log::Error("LoadScene: there is no scene with build index " + std::to_string(buildIndex) + " (" +
                   std::to_string(scenes_.size()) + " scenes); the running scene stays");
        return false;
    }
    queuedScene_ = buildIndex;
    return true;
}

void World::LoadSceneNow(std::string_view name) {
    if (!LoadScene(name)) return;
    const int index = queuedScene_;
    // Taken out of the queue, or the end of the frame would load the same scene a second time.
    queuedScene_ = -1;
    PerformSceneLoad(index);
}

void World::LoadSceneNow(int buildIndex) {
    if (!LoadScene(buildIndex)) return;
    queuedScene_ = -1;
    PerformSceneLoad(buildIndex);
}

void World::PerformSceneLoad(int index) {
    // Everything that does not survive scene loads goes, with its hooks, before the new scene is built.
    const auto roots = roots_;
    for (GameObject* root : roots)
        if (!root->persistent_) Destroy(*root);
    const int queued = queuedScene_;
    queuedScene_ = -1;
    EndOfFrame();
    queuedScene_ = queued;
    if (onSceneBuilding) onSceneBuilding(index);
    const SceneEntry& scene = scenes_[static_cast<size_t>(index)];
    // Set before the builder runs, because CreateObject stamps each new object with the active
    // scene's name.
    activeScene_ = scene.name;
    BeginBuild();
    try {
        scene.builder(*this);
    } catch (...) {
        // Closes the build even when the builder throws, so the depth returns to its former value
        // and later components do not wait for ever. What was attached before the failure is
        // activated.
        EndBuild();
        throw;
    }
    // Awake and OnEnable of the new scene run here, before onSceneLoaded. Start comes later, in
    // the next RunStarts.
    EndBuild();
    if (onSceneLoaded) onSceneLoaded(scene.name);
}

void World::AddSystem(std::type_index type, std::unique_ptr<System> system) {
    System* raw = system.get();
    systems_.push_back(std::move(system));
    systemsByType_[type] = raw;
    systemOrder_.push_back(raw);
    // Systems with equal phase and order keep the order in which they were added.
    std::stable_sort(systemOrder_.begin(), systemOrder_.end(), [](System* a, System* b) {
        if (a->Phase() != b->Phase()) return a->Phase() < b->Phase();
        return a->Order() < b->Order();
    });
}

void World::Step() {
    clock_.Advance();
    auto runPhase = [&](FramePhase phase) {
        for (size_t i = 0; i < systemOrder_.size(); ++i)
            if (systemOrder_[i]->Phase() == phase) systemOrder_[i]->Step();
    };
    runPhase(FramePhase::Input);
    // Starts come before updates, so a component gets its first Update in the same step as its
    // Start. Routines follow the updates and see their results, and cameras step after animation,
    // physics and tweens have moved things.
    RunStarts();
    RunUpdates();
    RunRoutines();
    runPhase(FramePhase::Animation);
    runPhase(FramePhase::Physics);
    runPhase(FramePhase::Tweens);
    runPhase(FramePhase::Cameras);
    EndOfFrame();
    if (!repeatedErrors_.empty()) ReportRepeats(false);
}

void World::RunStarts() {
    if (pendingStart_.empty()) return;
    // Components activated during these Starts wait for the next step; both lists keep their storage.
    std::swap(startBatch_, pendingStart_);
    // In creation order, whatever order they became active in.
    std::sort(startBatch_.begin(), startBatch_.end(),
              [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    // By index: an object freed meanwhile (a scene built at once) leaves a null in its place.
    for (size_t i = 0; i < startBatch_.size(); ++i) {
        Component* c = startBatch_[i];
        // The batch can name a component twice, when it was disabled and enabled again before its
        // Start; the second entry fails on started_. One that is inactive now is dropped and
        // queued again when it returns.
        if (!c || c->IsDestroying() || c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        // Joins the updating list before Start runs, so that a component disabling itself in Start
        // is taken out again. Added afterwards, it would be listed although disabled.
        if (c->enabledCalled_) AddUpdating(*c);
        Guard("Start", c, [&] { c->Start(); });
    }
    startBatch_.clear();
}

void World::RunUpdates() {
    // Components that start updating during this walk (enabled by another's Update) behind the cursor wait for
    // the next step; those ahead of it update in this one.
    nextUpdate_ = 0;
    while (nextUpdate_ < updating_.size()) {
        // The cursor moves on before the call, so adding and removing during Update already see
        // this component as visited.
        Component* c = updating_[nextUpdate_++];
        // Disabled components have left the list, but one marked for destruction stays in it until
        // the end of the frame and is skipped here.
        if (!c->started_ || c->destroying_ || !c->enabled_ || !c->enabledCalled_) continue;
        Guard("Update", c, [c] { c->Update(); });
    }
    // Outside the walk the cursor is 0, so no insert or removal shifts it.
    nextUpdate_ = 0;
}

void World::StartRoutine(Component& owner, std::string name, Routine routine) {
    if (!routine.Valid()) return;
    // Only an inactive or dying object refuses; a component that is merely disabled may start
    // routines.
    if (!owner.gameObject().activeInHierarchy() || owner.IsDestroying()) {
        Log::Error("routine '" + name + "' cannot start on the inactive object '" + owner.name() + "'");
        return;
    }
    RoutineEntry entry;
    entry.name = std::move(name);
    entry.owner = &owner;
    entry.stack.push_back(routine.Release());
    // Listed before its first line runs, so the routine can already be found and stopped by name
    // from its own body.
    routines_.push_back(std::move(entry));
    // Runs at once up to the first suspension. The vector may grow while it runs, so work by index.
    const size_t index = routines_.size() - 1;
    // While this is set, KillRoutine only marks the entry, because a coroutine frame must not be
    // destroyed while it is executing.
    routines_[index].running = true;
    const bool alive = AdvanceRoutine(routines_[index]);
    RoutineEntry& e = routines_[index];
    e.running = false;
    if (!alive || e.dead) KillRoutine(e);
}

bool World::AdvanceRoutine(RoutineEntry& entryRef) {
    // Work through an index: resuming may start routines, which can move the entry in memory.
    const size_t index = static_cast<size_t>(&entryRef - routines_.data());
    while (true) {
        // The stack holds the started routine at the bottom and the innermost awaited one at the
        // back; only the back one is resumed.
        Routine::Handle top = routines_[index].stack.back();
        // Cleared before each resume, so a suspension that names no wait counts as None and is
        // ready in the next frame.
        top.promise().wait = WaitKind::None;
        top.resume();
        RoutineEntry& e = routines_[index];
        // The routine was stopped from inside its own run. The caller clears running and then
        // destroys the frames.
        if (e.dead) return false;
        auto& promise = top.promise();
        if (promise.error) {
            const std::exception_ptr error = promise.error;
            promise.error = nullptr;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& ex) {
                ReportError("routine '" + e.name + "'", e.owner, ex.what());
            } catch (...) {
                ReportError("routine '" + e.name + "'", e.owner, "unknown exception");
            }
            // An error in an awaited child ends the whole stack; the routines awaiting it do not
            // get the exception and are destroyed with it.
            return false;
        }
        if (top.done()) {
            top.destroy();
            e.stack.pop_back();
            if (e.stack.empty()) return false;
            continue;  // the awaiting parent goes on at once
        }
        if (promise.wait == WaitKind::Child) {
            Routine::Handle child = promise.child;
            promise.child = {};
            e.stack.push_back(child);
            continue;  // the child's body runs at once
        }
        // Real-time waits measure against the unscaled clock, all others against game time, and
        // RunRoutines must compare with the same clock.
        e.waitStart = promise.wait == WaitKind::SecondsRealtime ? clock_.unscaledTime() : clock_.time();
        // RunRoutines skips entries suspended in the current frame, so a routine started in this
        // frame's Update does not take a second turn a moment later.
        e.frameSuspended = clock_.frameCount();
        return true;
    }
}

void World::KillRoutine(RoutineEntry& entry) {
    entry.dead = true;
    if (entry.running) return;  // destroyed once it suspends
    // Innermost first, as a child may refer to locals of the routine awaiting it. Clearing the
    // stack afterwards makes a second kill harmless.
    for (auto it = entry.stack.rbegin(); it != entry.stack.rend(); ++it) it->destroy();
    entry.stack.clear();
}

void World::RunRoutines() {
    // Routines started during this pass lie beyond the count; they have already run up to their
    // first suspension.
    const size_t count = routines_.size();
    constexpr double kEpsilon = 1e-7;  // frame steps of 1/60 s must land exactly on waits like 0.15 s
    for (size_t i = 0; i < count; ++i) {
        if (routines_[i].dead || routines_[i].frameSuspended >= clock_.frameCount()) continue;
        auto& promise = routines_[i].stack.back().promise();
        bool ready = false;
        switch (promise.wait) {
            case WaitKind::Seconds:
                // A wait of 0.15 s is nine steps of 1/60 s. If the summed time rounds to a hair
                // below 0.15, the margin still lets the ninth step pass instead of the tenth.
                ready = clock_.time() - routines_[i].waitStart + kEpsilon >= promise.waitSeconds;
                break;
            case WaitKind::SecondsRealtime:
                ready = clock_.unscaledTime() - routines_[i].waitStart + kEpsilon >= promise.waitSeconds;
                break;
            case WaitKind::Until:
                // Not through Guard: its label would be built every frame for every waiting routine.
                try {
                    ready = promise.predicate();
                } catch (const std::exception& e) {
                    // A condition that throws leaves ready false, so the routine stays and asks
                    // again next frame; ReportError folds the repeated lines.
                    ReportError("routine '" + routines_[i].name + "' condition", routines_[i].owner, e.what());
                } catch (...) {
                    ReportError("routine '" + routines_[i].name + "' condition", routines_[i].owner,
                                "unknown exception");
                }
                break;
            default:
                ready = true;
        }
        if (!ready) continue;
        routines_[i].running = true;
        const bool alive = AdvanceRoutine(routines_[i]);
        routines_[i].running = false;
        if (!alive || routines_[i].dead) KillRoutine(routines_[i]);
    }
    // Dead entries are removed only here, after the pass, so that the indexes held by a running
    // StartRoutine or AdvanceRoutine stay valid.
    std::erase_if(routines_, [](const RoutineEntry& e) { return e.dead && e.stack.empty(); });
}

void World::StopRoutines(Component& owner, std::string_view name, bool all) {
    for (auto& entry : routines_)
        if (entry.owner == &owner && !entry.dead && (all || entry.name == name)) KillRoutine(entry);
}

bool World::IsRoutineRunning(const Component& owner, std::string_view name) const {
    for (const auto& entry : routines_)
        if (entry.owner == &owner && !entry.dead && entry.name == name) return true;
    return false;
}

void World::EndOfFrame() {
    // Destroy hooks may destroy more objects; keep going until the queue is empty.
    while (!destroyQueue_.empty()) {
        // Takes the whole queue away first, so objects destroyed by these hooks collect in a fresh
        // one for the next round.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (const ObjectHandle& handle : queue) {
            Object* object = Resolve(handle);
            if (!object) continue;  // went with an ancestor destroyed earlier in this pass
            if (auto* go = dynamic_cast<GameObject*>(object))
                DestroyNow(*go);
            else
                DestroyComponentNow(*static_cast<Component*>(object));
        }
    }
    if (queuedScene_ >= 0 && !tearingDown_) {
        const int index = queuedScene_;
        // Emptied before the load, since PerformSceneLoad puts back whatever it finds queued; left
        // set, the same scene would load again at the next end of frame.
        queuedScene_ = -1;
        PerformSceneLoad(index);
    }
}

void World::DestroyComponentNow(Component& c) {
    DeactivateComponent(c);
    // A component whose object was never active had no Awake and so gets no OnDestroy.
    if (c.awoken_) Guard("OnDestroy", &c, [&] { c.OnDestroy(); });
    StopRoutines(c, {}, true);
    // From here each list that holds a plain pointer to the component lets go of it, because the
    // last line frees it.
    std::erase(behaviours_, &c);
    RemoveUpdating(c);
    std::erase(pendingStart_, &c);
    std::replace(startBatch_.begin(), startBatch_.end(), &c, static_cast<Component*>(nullptr));
    std::erase(buildQueue_, &c);
    Unregister(c);
    GameObject& owner = c.gameObject();
    ++owner.componentsVersion_;
    std::erase_if(owner.components_, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });  // frees c
}

void World::DestroyNow(GameObject& root) {
    std::vector<GameObject*> all;
    // Collected anew, so children attached after Destroy was called go with the subtree too.
    CollectDestroy(root, all);
    // Hooks first, for the whole subtree, while every object still exists.
    for (GameObject* o : all)
        for (auto& c : o->components_)
            if (!dynamic_cast<Transform*>(c.get())) DeactivateComponent(*c);
    for (GameObject* o : all)
        for (auto& c : o->components_)
            if (!dynamic_cast<Transform*>(c.get()) && c->awoken_) Guard("OnDestroy", c.get(), [&] { c->OnDestroy(); });
    std::vector<Component*> dead;
    for (GameObject* o : all)
        for (auto& c : o->components_) {
            StopRoutines(*c, {}, true);
            dead.push_back(c.get());
        }
    auto isDead = [&](Component* c) { return std::find(dead.begin(), dead.end(), c) != dead.end(); };
    std::erase_if(behaviours_, isDead);
    for (Component* c : dead) RemoveUpdating(*c);
    std::erase_if(pendingStart_, isDead);
    // Nulled rather than erased: RunStarts may be walking this list by index, and erasing would
    // shift the entries still to come.
    std::replace_if(startBatch_.begin(), startBatch_.end(), isDead, nullptr);
    std::erase_if(buildQueue_, isDead);
    // Remove the subtree from its parent and from the roots, then free it.
    ++hierarchyVersion_;
    root.transform_->Detach();
    std::erase(roots_, &root);
    for (GameObject* o : all) {
        // The handles are retired before the memory goes, and the slots become free for new
        // objects.
        for (auto& c : o->components_) Unregister(*c);
        Unregister(*o);
    }
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& p) {
        return std::find(all.begin(), all.end(), p.get()) != all.end();
    });
}

void World::SetApplicationPaused(bool paused) {
    for (System* s : systemOrder_) s->OnApplicationPause(paused);
    // A copy, so components that a hook creates do not disturb the walk and are not told this
    // time.
    const auto list = behaviours_;
    for (Component* c : list) {
        if (c->IsDestroying() || !c->isActiveAndEnabled()) continue;
        Guard("OnApplicationPause", c, [&] { c->OnApplicationPause(paused); });
    }
}

int World::CallOperation(Component& target, std::string_view operation, const std::string& arg) {
    const TypeInfo* type = target.Type();
    const OperationInfo* op = type ? type->FindOperation(operation) : nullptr;
    if (!op) return 0;
    Guard(operation, &target, [&] { op->call(target, arg); });
    // Counts the call as received whenever the class publishes the operation, whatever the
    // operation itself does; an unregistered class counts 0.
    return 1;
}

int World::SendMessage(GameObject& target, std::string_view operation, const std::string& arg) {
    int receivers = 0;
    // Handles, not pointers: a receiver may add or destroy components while it runs. The buffer is reused
    // (messages nest, so each level takes its own slice of it).
    const size_t base = messageTargets_.size();
    for (auto& c : target.components_) messageTargets_.push_back(c->Handle());
    const size_t end = messageTargets_.size();
    for (size_t i = base; i < end; ++i) {
        auto* c = static_cast<Component*>(Resolve(messageTargets_[i]));
        if (!c || c->IsDestroying()) continue;
        receivers += CallOperation(*c, operation, arg);
    }
    messageTargets_.resize(base);
    if (receivers == 0)
        Log::Info("no component on '" + target.name() + "' publishes the operation '" + std::string(operation) + "'");
    return receivers;
}

// An error line that comes again within this many frame steps (a second of game) continues its streak.
constexpr int64_t kRepeatFrames = 60;

void World::ReportError(std::string_view where, const Component* component, std::string_view message) {
    std::string line(where);
    if (component) line += " of " + component->TypeName() + " on '" + component->name() + "'";
    line += ": ";
    line += message;
    const int64_t frame = clock_.frameCount();
    // A line last seen at frame 100 and repeated at 160 is only counted, because 100 >= 160 - 60.
    // The key is the full text, so the same message from another object has its own streak.
    if (auto it = repeatedErrors_.find(line);
        it != repeatedErrors_.end() && it->second.lastFrame >= frame - kRepeatFrames) {
        it->second.lastFrame = frame;
        ++it->second.more;
        return;
    }
    Log::Error(line);
    repeatedErrors_[line] = {frame, frame, 0};
}

void World::ReportRepeats(bool all) {
    const int64_t frame = clock_.frameCount();
    for (auto it = repeatedErrors_.begin(); it != repeatedErrors_.end();) {
        const Repeated& r = it->second;
        if (!all && r.lastFrame >= frame - kRepeatFrames) {
            ++it;
            continue;
        }
        // A line that came once was already logged in full and is dropped silently. One that came
        // in each frame from 100 to 129 has more = 29 and reports 29 times more over 30 frames.
        if (r.more > 0)
            Log::Error(it->first + " (and " + std::to_string(r.more) + " times more, over " +
                       std::to_string(r.lastFrame - r.firstFrame + 1) + " frames)");
        it = repeatedErrors_.erase(it);
    }
}

// These shorthands act on the current world and throw std::logic_error when there is none; the
// pointer form ignores null before it asks for a world.
void Destroy(Object& object) { World::Current().Destroy(object); }
void Destroy(GameObject* object) {
    if (object) World::Current().Destroy(*object);
}
void DontDestroyOnLoad(GameObject& object) { World::Current().DontDestroyOnLoad(object); }

// --- GameObject ---

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // Under an inactive parent only the flag changes, since the object's effective state stays
    // inactive either way.
    const bool parentActive = !transform_->parent() || transform_->parent()->gameObject().activeInHierarchy();
    if (!value) {
        // Runs before the flag is cleared, because PropagateActive returns at once for an object
        // whose own flag is off. Activation sets the flag first for the same reason.
        if (parentActive) world_->PropagateActive(*this, false);
        activeSelf_ = false;
    } else {
        activeSelf_ = true;
        if (parentActive) world_->PropagateActive(*this, true);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component, bool runHooks) {
    // The owner is set first, as the world's activation checks and the hooks reach the object
    // through it.
    component->gameObject_ = this;
    Component& ref = *component;
    if (!ref.type_) ref.type_ = TypeRegistry::Get().Find(std::type_index(typeid(ref)));
    components_.push_back(std::move(component));
    ++componentsVersion_;
    // Comes last because Awake and OnEnable may run inside this call and look the component up on
    // its object.
    world_->OnComponentAttached(ref, runHooks);
}

std::string ObjectPathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// --- Component ---

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    World& world = gameObject_->world();
    // On an inactive object only the flag is stored; ActivateComponent reads it when the object
    // becomes active.
    if (!gameObject_->activeInHierarchy() || IsDestroying()) return;
    if (value)
        world.ActivateComponent(*this);
    else if (enabledCalled_) {
        enabledCalled_ = false;
        world.RemoveUpdating(*this);
        world.Guard("OnDisable", this, [this] { OnDisable(); });
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::StartRoutine(std::string name, Routine routine) {
    gameObject_->world().StartRoutine(*this, std::move(name), std::move(routine));
}
void Component::StopRoutines(std::string_view name) { gameObject_->world().StopRoutines(*this, name, false); }
void Component::StopAllRoutines() { gameObject_->world().StopRoutines(*this, {}, true); }
bool Component::IsRoutineRunning(std::string_view name) const {
    return gameObject_->world().IsRoutineRunning(*this, name);
}

// A class that was never registered is named by its C++ type without the namespace.
std::string Component::TypeName() const { return type_ ? type_->name : ReadableTypeName(typeid(*this)); }

}  // namespace platform
