// The rectangle of a UI object: where it sits in its parent's rectangle (its anchors), its size and its pivot,
// with an optional second layout for portrait screens. The canvas resolves the anchors into the object's
// Transform, so the local and world positions game code reads and tweens are where the object is drawn.
//
// Positions are canvas units with y up. The authored local position is the offset of the pivot from the
// anchors' reference point (the point of the anchor rectangle that lies under the pivot): an object anchored
// at its parent's top edge with position (0, -40) keeps 40 units below that edge whatever the screen's shape.
#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

template <class T>
class TypeBuilder;

// What a portrait screen changes of a rectangle; every value left out stays as authored for landscape.
struct RectVariant {
    std::optional<Vector2> anchorMin, anchorMax, pivot, size;
    std::optional<Vector2> position;  // the offset from the anchors' reference point
    std::optional<float> scale;       // uniform local scale
    bool present = false;             // authored at all
};

class RectTransform : public Component {
public:
    static void Describe(TypeBuilder<RectTransform>& t);
    void OnEnable() override;  // a rectangle that comes into view gets laid out before it is drawn

    // The authored layout for landscape screens (and every screen when there is no portrait variant).
    Vector2 anchorMin() const { return anchorMin_; }  // 0..1 of the parent's rectangle, (0, 0) its bottom-left
    Vector2 anchorMax() const { return anchorMax_; }  // equal to anchorMin: a point; apart: the rectangle stretches
    Vector2 pivot() const { return pivot_; }          // 0..1 of this rectangle; (0.5, 0.5) its centre
    Vector2 sizeDelta() const { return size_; }       // the size beyond the anchors' span (the size for a point)
    void SetAnchors(Vector2 min, Vector2 max);
    void SetSizeDelta(Vector2 size);
    const RectVariant& portrait() const { return portrait_; }

    // As last laid out, in the object's own units (origin at its pivot).
    Vector2 rectMin() const { return rectMin_; }
    Vector2 rectMax() const { return rectMax_; }
    Vector2 size() const { return rectMax_ - rectMin_; }

    // The pivot's offset from the anchors' reference point, and setting it (the local position follows).
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);

    // Lays the rectangle out in its parent's rectangle (the parent's units, relative to its origin): moves the
    // local position by however far the anchors' reference point moved since the last layout, so what code or
    // tweens did to the position stays. A change between landscape and portrait sets the position and scale
    // that orientation is authored with.
    void Resolve(Vector2 parentMin, Vector2 parentMax, bool portrait);

private:
    struct Resolved {
        Vector2 anchorMin, anchorMax, pivot, size;
    };
    Resolved Current(bool portrait) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 size_{100, 100};
    RectVariant portrait_;

    // Layout state.
    enum class Orientation { None, Landscape, Portrait };
    Orientation applied_ = Orientation::None;
    Vector2 reference_{};          // the anchors' reference point included in the local position
    Vector2 landscapePosition_{};  // the authored offset and scale, kept for a return from portrait
    Vector3 landscapeScale_ = Vector3::One();
    Vector2 rectMin_{-50, -50}, rectMax_{50, 50};
};

void RegisterRectTransformTypes();

}  // namespace platform
