/*
 * Matches each control's action string against the set the world's host offers, both to show or
 * hide the control and to pass on its tap.
 */
#include "platform/ui/HostAction.h"

#include "platform/content/Fields.h"
#include "platform/ui/Feedback.h"

namespace platform {

void HostActions::Apply(World& world) {
    // A world without this system hides every control found.
    const auto* host = world.FindSystem<HostActions>();
    for (GameObject* root : world.Roots())
        for (HostAction* control : root->GetComponentsInChildren<HostAction>(true))
            control->gameObject().SetActive(host && host->offered.count(control->action()) > 0);
}

void HostAction::Describe(TypeBuilder<HostAction>& t) {
    t.Field("action", &HostAction::action_)
        .Field("confirmation", &HostAction::confirmation_)
        .Operation("Request", &HostAction::Request);
}

void HostAction::Request() {
    auto* host = gameObject().world().FindSystem<HostActions>();
    // The offer is checked again at the tap, since offered may change after Apply ran. Calling an
    // empty onRequest would throw.
    if (host && host->onRequest && host->offered.count(action_)) host->onRequest(*this);
}

void HostAction::Confirm(const std::string& message) {
    if (Toast* toast = confirmation_.Get()) toast->Show(message);
}

void RegisterHostActionTypes() { RegisterComponent<HostAction>("HostAction"); }

}  // namespace platform
