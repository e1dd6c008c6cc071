#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& t) {
    t.Field("vertical", &LayoutGroup::vertical_)
        .Field("spacing", &LayoutGroup::spacing_)
        .Field("columns", &LayoutGroup::columns_)
        .Range(0, 64)
        .Field("rowSpacing", &LayoutGroup::rowSpacing_);
}

void LayoutGroup::Update() { Arrange(); }

void LayoutGroup::Arrange() {
    int count = 0;
    for (Transform* child : transform().children()) count += child->gameObject().activeSelf();
    if (count == 0) return;
    // One row (or column) is a grid of one line.
    const int perLine = columns_ > 0 ? std::min(columns_, count) : count;
    const int lines = (count + perLine - 1) / perLine;
    int k = 0;
    for (Transform* child : transform().children()) {
        GameObject& c = child->gameObject();
        if (!c.activeSelf()) continue;
        const int line = k / perLine, slot = k % perLine;
        ++k;
        const float along = (static_cast<float>(slot) - 0.5f * static_cast<float>(perLine - 1)) * spacing_;
        const float across = (0.5f * static_cast<float>(lines - 1) - static_cast<float>(line)) * rowSpacing_;
        const Vector2 p = columns_ > 0 ? Vector2{along, across} : vertical_ ? Vector2{0, -along} : Vector2{along, 0};
        if (RectTransform* rect = c.GetComponent<RectTransform>())
            rect->SetAnchoredPosition(p);
        else
            child->SetLocalPosition({p.x, p.y, 0});
    }
}

void RegisterLayoutTypes() { RegisterComponent<LayoutGroup>("LayoutGroup"); }

}  // namespace platform
