#include "platform/ui/LayoutGroup.h"

#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"

namespace platform {

void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& t) {
    t.Field("vertical", &LayoutGroup::vertical_).Field("spacing", &LayoutGroup::spacing_);
}

void LayoutGroup::Update() { Arrange(); }

void LayoutGroup::Arrange() {
    int count = 0;
    for (Transform* child : transform().children()) count += child->gameObject().activeSelf();
    float offset = -0.5f * spacing_ * static_cast<float>(count - 1);
    for (Transform* child : transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        child->SetLocalPosition(vertical_ ? Vector3{0, -offset, 0} : Vector3{offset, 0, 0});
        offset += spacing_;
    }
}

void RegisterLayoutTypes() { RegisterComponent<LayoutGroup>("LayoutGroup"); }

}  // namespace platform
