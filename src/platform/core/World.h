// The engine's world: every live object, the scenes, the clock, the generator, the routines and the frame step.
//
// One step, always in this order: input -> Start of new components -> Update -> routines -> animators ->
// physics -> tweens -> cameras and UI -> end of frame (destroys, then a queued scene load).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace platform {

enum class FramePhase { Input, Animation, Physics, Tweens, Cameras };

// A kind of the engine that does its work in one phase of the frame (animators, physics, tweens, ...).
class System {
public:
    virtual ~System() = default;
    virtual FramePhase Phase() const = 0;
    virtual int Order() const { return 0; }  // among the systems of one phase, lower first
    virtual void Step() = 0;
    virtual void OnApplicationPause(bool) {}  // the app went to the background (true) or came back
};

class World {
public:
    World();   // becomes the current world
    ~World();  // destroys every object (hooks run), then restores the previous current world
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();  // throws std::logic_error when there is none
    static World* CurrentOrNull();
    uint32_t Serial() const { return serial_; }

    // --- objects ---
    // A new active object at the root, or under parent keeping its local placement of identity.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    void Destroy(Object& object);  // a game object (with its children) or one component; at the end of the frame
    void DontDestroyOnLoad(GameObject& object);                       // the object's root survives scene loads
    const std::vector<GameObject*>& Roots() const { return roots_; }  // in creation order; valid until it changes
    GameObject* Find(std::string_view path) const;                    // "Canvas/HUD/Coins": names from a root down
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* root : roots_)
            if (T* found = root->GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    Object* Resolve(const ObjectHandle& handle) const {  // nullptr when destroyed or from another world
        if (handle.world != serial_ || handle.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[handle.index];
        return slot.generation == handle.generation ? slot.object : nullptr;
    }
    // Changes whenever an object gets another parent or objects are freed: a cache of the hierarchy built at one
    // version holds while the version stays.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    // Objects built between BeginBuild and EndBuild (a scene, an instantiated template) get their Awake and
    // OnEnable only once the whole batch exists, in creation order. Batches nest.
    void BeginBuild();
    void EndBuild();
    void DiscardBuild();  // closes a batch without running any hook (content validation)

    // --- scenes ---
    using SceneBuilder = std::function<void(World&)>;
    void RegisterScene(std::string name, SceneBuilder builder);  // build index = registration order
    bool LoadScene(std::string_view name);     // queued for the end of the frame; false and a log line if unknown
    bool LoadScene(int buildIndex);            // likewise by build index
    void LoadSceneNow(std::string_view name);  // builds at once (start-up, tests); unknown names log a line
    void LoadSceneNow(int buildIndex);
    const std::string& ActiveScene() const { return activeScene_; }
    bool SceneLoadQueued() const { return queuedScene_ >= 0; }  // a LoadScene waits for the end of the frame
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    std::function<void(const std::string& scene)> onSceneLoaded;  // after a scene is built and awake
    // When a scene is about to be built: the objects of the one before are gone, nothing of the new one exists.
    std::function<void(int buildIndex)> onSceneBuilding;

    // --- time and chance ---
    Clock& clock() { return clock_; }
    RandomGenerator& random() { return random_; }

    // --- frame ---
    void Step();                             // one fixed frame step
    void SetApplicationPaused(bool paused);  // OnApplicationPause on every active component
    template <class S>
    S& GetSystem() {  // the world's one instance of a kind, created on first use
        auto it = systemsByType_.find(typeid(S));
        if (it != systemsByType_.end()) return static_cast<S&>(*it->second);
        auto owned = std::make_unique<S>(*this);
        S& ref = *owned;
        AddSystem(typeid(S), std::move(owned));
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        auto it = systemsByType_.find(typeid(S));
        return it == systemsByType_.end() ? nullptr : static_cast<S*>(it->second);
    }

    // --- named operations ---
    // Calls the operation on every component of the object whose type publishes it. Returns how many did;
    // when none does, logs one line naming the object and the operation.
    int SendMessage(GameObject& target, std::string_view operation, const std::string& arg = {});
    int CallOperation(Component& target, std::string_view operation, const std::string& arg = {});

    // --- error boundary ---
    // Runs f; an exception is logged as an error line naming `where` and the component, and swallowed.
    template <class F>
    bool Guard(std::string_view where, const Component* component, F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            ReportError(where, component, e.what());
        } catch (...) {
            ReportError(where, component, "unknown exception");
        }
        return false;
    }
    // Logs the error line, unless the same line was reported within the last second of frame steps: an error met
    // every frame (a routine or an Update that fails each time) is logged once, and once it stops (or the world
    // goes) one more line gives how often it came.
    void ReportError(std::string_view where, const Component* component, std::string_view message);

private:
    friend class Component;
    friend class GameObject;
    friend class Transform;

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    struct RoutineEntry {
        std::string name;
        Component* owner = nullptr;
        std::vector<Routine::Handle> stack;  // the running routine and the children it awaits, innermost last
        double waitStart = 0;
        int64_t frameSuspended = 0;
        bool dead = false;
        bool running = false;
    };
    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };

    void Register(Object& object);
    void Unregister(Object& object);
    void OnComponentAttached(Component& component, bool runHooks);
    void ActivateComponent(Component& component);    // Awake if needed, then OnEnable
    void DeactivateComponent(Component& component);  // OnDisable if enabled, routines stop
    void PropagateActive(GameObject& object, bool becameActive);
    void AddSystem(std::type_index type, std::unique_ptr<System> system);

    void RunStarts();
    void RunUpdates();
    void AddUpdating(Component& component);  // started and enabled: it updates from now on
    void RemoveUpdating(Component& component);
    void RunRoutines();
    bool AdvanceRoutine(RoutineEntry& entry);  // resumes until it suspends on a wait; false when it ended
    void KillRoutine(RoutineEntry& entry);
    void StartRoutine(Component& owner, std::string name, Routine routine);
    void StopRoutines(Component& owner, std::string_view name, bool all);
    bool IsRoutineRunning(const Component& owner, std::string_view name) const;
    void EndOfFrame();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void CollectDestroy(GameObject& object, std::vector<GameObject*>& out);
    void PerformSceneLoad(int index);

    uint32_t serial_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // owns every game object; order of creation
    std::vector<GameObject*> roots_;
    std::vector<Component*> behaviours_;    // every non-transform component, in creation order
    std::vector<Component*> updating_;      // the started and enabled ones, in creation order
    size_t nextUpdate_ = 0;                 // RunUpdates' cursor in updating_
    std::vector<Component*> pendingStart_;  // active components awaiting their Start, in the order they got active
    std::vector<Component*> startBatch_;    // the ones starting in this step
    uint64_t nextComponentOrder_ = 0;
    std::vector<Component*> buildQueue_;  // components awaiting Awake at the end of a build batch
    int buildDepth_ = 0;
    std::vector<ObjectHandle> destroyQueue_;  // handles: a queued child may go with its parent first
    std::vector<RoutineEntry> routines_;
    std::vector<ObjectHandle> messageTargets_;  // SendMessage's reusable buffer
    std::vector<SceneEntry> scenes_;
    int queuedScene_ = -1;
    std::string activeScene_;
    Clock clock_;
    struct Repeated {
        int64_t lastFrame = 0;
        int64_t firstFrame = 0;
        uint64_t more = 0;  // times after the first
    };
    std::unordered_map<std::string, Repeated> repeatedErrors_;
    void ReportRepeats(bool all);  // the streaks that have ended (every one, with `all`)
    RandomGenerator random_;
    std::vector<std::unique_ptr<System>> systems_;
    std::vector<System*> systemOrder_;
    std::unordered_map<std::type_index, System*> systemsByType_;
    uint64_t hierarchyVersion_ = 0;
    bool tearingDown_ = false;
};

// Builds a checked-access message for an index outside a list, as thrown by At().
[[noreturn]] void ThrowIndexError(std::string_view what, long long index, size_t size);

// Checked access for set-up data: an index outside the list throws std::out_of_range naming the list.
template <class V>
auto& At(V& list, long long index, std::string_view what) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) ThrowIndexError(what, index, list.size());
    return list[static_cast<size_t>(index)];
}

// Engine-wide helpers in the common engines' spelling.
void Destroy(Object& object);
void Destroy(GameObject* object);
void DontDestroyOnLoad(GameObject& object);

}  // namespace platform
