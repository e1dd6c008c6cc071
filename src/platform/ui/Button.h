// A button: a tap calls the bound operations by name on their target objects (UI bindings of the content).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

template <class T>
class TypeBuilder;
class GameObject;

struct ButtonCall {
    static constexpr const char* kRecordName = "ButtonCall";
    static void Describe(TypeBuilder<ButtonCall>& t);
    Ref<GameObject> target;  // the object whose components publish the operation
    std::string operation;   // the operation's name
    std::string argument;    // the one string argument ("" for none)
};

class Button : public Component {
public:
    static void Describe(TypeBuilder<Button>& t);

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    // A tap: does nothing while not interactable or inactive; otherwise every bound call, in order.
    void Click();
    const std::vector<ButtonCall>& onClick() const { return onClick_; }

private:
    bool interactable_ = true;
    std::vector<ButtonCall> onClick_;
};

}  // namespace platform
