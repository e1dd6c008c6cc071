// A registered instance per world, such as the match controller's static `instance`: it reads as the object
// registered in the current world, so a second world in the process (a replay watched beside the game) has its
// own and never takes the first one's away. Like a Ref, it reads as empty once its object is destroyed.
#pragma once

#include <string>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace platform {

// Each world's registered objects, by the instance variable that holds them.
class InstanceRegistry final : public System {
public:
    explicit InstanceRegistry(World&) {}
    FramePhase Phase() const override { return FramePhase::Input; }
    void Step() override {}
    std::unordered_map<const void*, ObjectHandle> handles;
};

template <class T>
class WorldInstance {
public:
    // The object registered in the current world; nullptr when none is, or it has been destroyed. Valid until
    // the end of the current frame.
    T* Get() const {
        World* world = World::CurrentOrNull();
        if (!world) return nullptr;
        if (world->Serial() != cachedWorld_) {
            cachedWorld_ = world->Serial();
            cachedHandle_ = {};
            if (const auto* registry = world->FindSystem<InstanceRegistry>()) {
                const auto found = registry->handles.find(this);
                if (found != registry->handles.end()) cachedHandle_ = found->second;
            }
        }
        Object* object = world->Resolve(cachedHandle_);
        return object ? static_cast<T*>(object) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    // Checked access: throws MissingReferenceError when nothing is registered in the current world.
    T& operator*() const { return Checked(); }
    T* operator->() const { return &Checked(); }

    // Registers `target` in the current world (nullptr: unregisters).
    WorldInstance& operator=(T* target) {
        World& world = World::Current();
        cachedWorld_ = world.Serial();
        cachedHandle_ = target ? static_cast<const Object*>(target)->Handle() : ObjectHandle{};
        world.GetSystem<InstanceRegistry>().handles[this] = cachedHandle_;
        return *this;
    }

private:
    T& Checked() const {
        T* target = Get();
        if (!target) throw MissingReferenceError("no " + ReadableTypeName(typeid(T)) + " is registered in this world");
        return *target;
    }
    mutable uint32_t cachedWorld_ = 0;  // serials start above 0
    mutable ObjectHandle cachedHandle_{};
};

}  // namespace platform
