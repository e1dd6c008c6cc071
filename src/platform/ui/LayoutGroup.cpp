/*
 * Places the active children again on each Update, in sibling order, so one that is hidden gives
 * up its place and the rest close the gap around the centre.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& t) {
    t.Field("vertical", &LayoutGroup::vertical_).Field("spacing", &LayoutGroup::spacing_);
}

void LayoutGroup::Update() { Arrange(); }

void LayoutGroup::Arrange() {
    int count = 0;
    for (Transform* child : transform().children()) count += child->gameObject().activeSelf();
    // Half the total length back from the centre: three children at spacing 170 get -170, 0 and
    // 170. In a column the sign is flipped, as y points up, so the first child is on top.
    float offset = -0.5f * spacing_ * static_cast<float>(count - 1);
    for (Transform* child : transform().children()) {
        GameObject& c = child->gameObject();
        if (!c.activeSelf()) continue;
        const Vector2 p = vertical_ ? Vector2{0, -offset} : Vector2{offset, 0};
        // A child with a rectangle sits at that offset from its anchors' point.
        if (RectTransform* rect = c.GetComponent<RectTransform>())
            rect->SetAnchoredPosition(p);
        else
            child->SetLocalPosition({p.x, p.y, 0});
        offset += spacing_;
    }
}

void RegisterLayoutTypes() { RegisterComponent<LayoutGroup>("LayoutGroup"); }

}  // namespace platform
