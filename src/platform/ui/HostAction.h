// Controls that ask the program around the game for something the game itself does not do: watch the match
// just played again, share it as a link. The host says which actions it offers; a control whose action is not
// offered is hidden, so a program that offers none shows none.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

namespace platform {

template <class T>
class TypeBuilder;
class HostAction;
class Toast;

// One world's host: what it offers and who hears a control's tap.
class HostActions final : public System {
public:
    explicit HostActions(World&) {}
    FramePhase Phase() const override { return FramePhase::Input; }
    void Step() override {}

    std::set<std::string> offered;               // "watch", "share"
    std::function<void(HostAction&)> onRequest;  // a tap on an offered control

    // Shows the controls of offered actions and hides the others; a host calls it once a scene is built.
    static void Apply(World& world);
};

class HostAction : public Component {
public:
    static void Describe(TypeBuilder<HostAction>& t);  // fields action, confirmation; operation Request
    void Request();                                    // the control's tap: handed to the host
    const std::string& action() const { return action_; }
    // A short message on the control's confirmation toast, when it has one ("LINK COPIED").
    void Confirm(const std::string& message);

private:
    std::string action_;
    Ref<Toast> confirmation_;
};

void RegisterHostActionTypes();

}  // namespace platform
