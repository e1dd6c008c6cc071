// State machine behaviours: small classes authored on controller states, called as their state is entered,
// played and left; and the state information every animator query and behaviour callback receives.
//
//   class AnimSetBoolOnExit : public platform::StateMachineBehaviour {
//   public:
//       static void Describe(platform::TypeBuilder<AnimSetBoolOnExit>& t) { t.Field("param",
//       &AnimSetBoolOnExit::param); } void OnStateExit(platform::Animator& a, const platform::AnimatorStateInfo&, int)
//       override { a.SetBool(param, value); } std::string param; bool value = false;
//   };
//   platform::RegisterBehaviour<AnimSetBoolOnExit>("AnimSetBoolOnExit");
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "platform/content/Fields.h"

namespace platform {

class Animator;

// A snapshot of one playing state; a copy, valid as long as you keep it.
struct AnimatorStateInfo {
    int32_t fullPathHash = 0;   // StringToHash("LayerName.StateName"); 0 for no state
    int32_t shortNameHash = 0;  // StringToHash("StateName"); 0 for no state
    float normalizedTime = 0;   // 0 at the start, 1 at the end of the first play, past 1 while it loops or holds
    float length = 0;           // seconds one play of the state takes at its speed
    float speed = 1;            // the state's authored speed
    bool loop = false;
    const std::string* name = nullptr;  // the state's name; owned by the controller, nullptr for no state

    bool IsName(std::string_view stateName) const;  // the short name or the "LayerName.StateName" path
};

// The base of every behaviour. Each animator owns its own instances, made from the authored fields when the
// animator takes up its controller, so run-time fields belong to one animator. Every callback runs inside the
// engine's error boundary: an exception is logged with the behaviour's name and the animator goes on.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    // When the state becomes the destination of a transition, or is played directly or at start.
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    // Every frame while the state plays, as source or destination of a transition too; not on the frame of
    // its enter nor on that of its exit.
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    // When a transition out of the state completes, or another state is played directly.
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
};

// How a registered behaviour type is made and where its authored fields live.
struct BehaviourType {
    const TypeInfo* info = nullptr;  // the authored fields
    std::function<std::unique_ptr<StateMachineBehaviour>()> create;
    void* (*fieldsOf)(StateMachineBehaviour&) = nullptr;  // the object the field readers expect
};

// Behaviour types by the name controllers use. Filled at start by the registration functions.
class BehaviourRegistry {
public:
    static BehaviourRegistry& Get();
    void Add(std::string name, BehaviourType type);          // re-adding a name keeps the first entry
    const BehaviourType* Find(std::string_view name) const;  // nullptr for an unknown name

private:
    std::unordered_map<std::string, BehaviourType> types_;
};

// Registers a behaviour class under its content name; its fields come from T::Describe(TypeBuilder<T>&).
template <class T>
void RegisterBehaviour(std::string name) {
    static_assert(std::is_base_of_v<StateMachineBehaviour, T>, "behaviours derive from StateMachineBehaviour");
    if (BehaviourRegistry::Get().Find(name)) return;
    TypeInfo& info = TypeRegistry::Get().Add(name, typeid(T));
    if (info.fields.empty()) {
        TypeBuilder<T> builder(info);
        if constexpr (requires { T::Describe(builder); }) T::Describe(builder);
    }
    BehaviourType type;
    type.info = &info;
    type.create = [] { return std::unique_ptr<StateMachineBehaviour>(std::make_unique<T>()); };
    type.fieldsOf = [](StateMachineBehaviour& b) -> void* { return static_cast<T*>(&b); };
    BehaviourRegistry::Get().Add(std::move(name), std::move(type));
}

}  // namespace platform
