// Component: behaviour attached to a game object, with the engine's lifecycle hooks and its routines.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class GameObject;
class Transform;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    GameObject& gameObject() const { return *gameObject_; }  // the owning object; lives as long as the component
    Transform& transform() const;                            // the owning object's transform
    const std::string& name() const;                         // the owning object's name

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);      // OnEnable / OnDisable follow when the object is active
    bool isActiveAndEnabled() const;  // enabled and the object active in the hierarchy

    // Lifecycle hooks, called by the engine. Awake: once, when the object is first active (at creation when it
    // is). Start: once, before the component's first Update, at the start of the next frame step. Update: once
    // per frame step while active and enabled. OnDisable: when the component or its object stops being active,
    // and before OnDestroy. OnDestroy: at the end of the frame in which it was destroyed.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Runs the routine's body at once up to its first suspension; the rest runs in the routine phase of later
    // frames. The routine dies with this component's object, when the object is deactivated, or by StopRoutines.
    void StartRoutine(std::string name, Routine routine);
    void StopRoutines(std::string_view name);  // every routine of that name on this component
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    const TypeInfo* Type() const { return type_; }     // registered type, or nullptr for unregistered classes
    uint64_t creationOrder() const { return order_; }  // rises with each component the world creates
    std::string TypeName() const;

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t order_ = 0;  // creation order among the world's components
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

}  // namespace platform
