// GameObject: a named, tagged node of the scene with a transform and owned components.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

class World;

class GameObject final : public Object {
public:
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    Transform& transform() const { return *transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;  // active itself and every ancestor
    // Shows or hides the object. Deactivation runs OnDisable on the object and its descendants and stops
    // their routines; activation runs Awake (the first time) and OnEnable.
    void SetActive(bool value);

    // Adds a component; Awake and OnEnable run at once when the object is active.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned), true);
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> component, bool runHooks = true) {
        Component& ref = *component;
        Attach(std::move(component), runHooks);
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // Nearest first: this object, then its parent, and so on up.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        return nullptr;
    }
    // Depth first, this object first; inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* found = GetComponent<T>()) return found;
        for (Transform* child : transform_->children())
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* c : GetComponents<T>()) out.push_back(c);
        for (Transform* child : transform_->children())
            child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Changes whenever a component is added, destroyed or removed: a look-up made at one version holds while the
    // version stays (ComponentCache).
    uint32_t componentsVersion() const { return componentsVersion_; }
    World& world() const { return *world_; }
    const std::string& sceneName() const { return scene_; }  // the scene it was built in ("" when made in code)
    bool survivesSceneLoads() const { return persistent_; }

private:
    friend class World;
    friend class Component;
    explicit GameObject(World& world) : world_(&world) {}
    void Attach(std::unique_ptr<Component> component, bool runHooks);

    World* world_;
    std::string name_;
    std::string tag_;
    std::string scene_;
    bool activeSelf_ = true;
    bool persistent_ = false;
    uint32_t componentsVersion_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// The object's names from its root down ("Canvas/Menu/StartButton"), the path World::Find takes: for references
// written to content and for messages that name an object.
std::string ObjectPathOf(const GameObject& object);

// GetComponent<T> of one object for code that asks every frame: it looks again only when the object's
// components changed. The result is valid as GetComponent's is, until the end of the frame.
template <class T>
class ComponentCache {
public:
    T* Get(const GameObject& object) {
        if (&object != object_ || object.componentsVersion() != version_) {
            object_ = &object;
            version_ = object.componentsVersion();
            found_ = object.GetComponent<T>();
        }
        return found_;
    }

private:
    const GameObject* object_ = nullptr;
    uint32_t version_ = 0;
    T* found_ = nullptr;
};

}  // namespace platform
