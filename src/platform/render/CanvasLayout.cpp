// Canvas geometry: fitting the reference canvas into a window and laying out the UI hierarchy in pixels.
#include "platform/render/CanvasLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace platform {

Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b,         b * o.a + d * o.b,         a * o.c + c * o.d,
            b * o.c + d * o.d,         a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

bool Affine2::Invert(Affine2& out) const {
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

Affine2 Affine2::Rotate(float degrees) {
    const float r = degrees * kDeg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

CanvasMetrics CanvasMetrics::Fit(int windowWidth, int windowHeight, Vector2 reference) {
    CanvasMetrics m;
    const float w = static_cast<float>(std::max(windowWidth, 1));
    const float h = static_cast<float>(std::max(windowHeight, 1));
    m.scale = std::min(w / reference.x, h / reference.y);
    m.centre = {w * 0.5f, h * 0.5f};
    m.visible = {w / m.scale, h / m.scale};
    return m;
}

namespace {

// The linear part of an object's local rotation and scale as seen on the canvas plane.
Affine2 LocalFrame(const Transform& t) {
    const Quaternion q = t.localRotation();
    const Vector3 s = t.localScale();
    const Vector3 ex = q * Vector3{s.x, 0, 0};
    const Vector3 ey = q * Vector3{0, s.y, 0};
    const Vector3 p = t.localPosition();
    return {ex.x, ex.y, ey.x, ey.y, p.x, p.y};
}

void Walk(const GameObject& object, const Affine2& parentFrame, Vector2 parentMin, Vector2 parentMax, int depth,
          std::vector<CanvasElement>& out) {
    CanvasElement e;
    e.object = &object;
    e.graphic = object.GetComponent<Graphic>();
    e.depth = depth;
    // The parent's anchor point: a fraction of its rectangle, for the first graphic's anchor (the centre otherwise).
    const Vector2 anchor = e.graphic ? e.graphic->anchor() : Vector2{0.5f, 0.5f};
    const Vector2 anchorPoint{parentMin.x + (parentMax.x - parentMin.x) * anchor.x,
                              parentMin.y + (parentMax.y - parentMin.y) * anchor.y};
    e.frame = parentFrame * Affine2::Translate(anchorPoint) * LocalFrame(object.transform());
    if (e.graphic) {
        const Vector2 size = e.graphic->size();
        const Vector2 pivot = e.graphic->pivot();
        e.rectMin = {-pivot.x * size.x, -pivot.y * size.y};
        e.rectMax = {(1 - pivot.x) * size.x, (1 - pivot.y) * size.y};
    }
    out.push_back(e);
    const Affine2 frame = e.frame;
    const Vector2 rmin = e.rectMin, rmax = e.rectMax;
    for (Transform* child : object.transform().children()) {
        const GameObject& c = child->gameObject();
        if (c.activeSelf()) Walk(c, frame, rmin, rmax, depth + 1, out);
    }
}

}  // namespace

void LayoutCanvas(const GameObject& canvasRoot, const CanvasMetrics& metrics, std::vector<CanvasElement>& out) {
    out.clear();
    if (!canvasRoot.activeInHierarchy()) return;
    // The root stands for the whole window: its origin at the window centre, its rectangle the visible area.
    const Affine2 rootFrame = Affine2::Translate(metrics.centre) * Affine2::Scale({metrics.scale, metrics.scale});
    const Vector2 half = metrics.visible * 0.5f;
    for (Transform* child : canvasRoot.transform().children()) {
        const GameObject& c = child->gameObject();
        if (c.activeSelf()) Walk(c, rootFrame, Vector2{-half.x, -half.y}, half, 0, out);
    }
}

bool ElementContains(const CanvasElement& element, Vector2 pixel) {
    Affine2 inverse;
    if (!element.frame.Invert(inverse)) return false;
    const Vector2 p = inverse.Apply(pixel);
    return p.x >= element.rectMin.x && p.x <= element.rectMax.x && p.y >= element.rectMin.y &&
           p.y <= element.rectMax.y;
}

Vector2 ElementCentre(const CanvasElement& element) {
    return element.frame.Apply((element.rectMin + element.rectMax) * 0.5f);
}

Button* HitTestButton(const std::vector<CanvasElement>& elements, Vector2 pixel) {
    // As the common engines raycast: the topmost graphic under the pointer takes the press, and the nearest
    // button on it or its ancestors handles it. A panel drawn over a button therefore blocks it.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->graphic || !it->graphic->enabled() || !ElementContains(*it, pixel)) continue;
        Button* button = it->object->GetComponentInParent<Button>();
        if (!button || !button->isActiveAndEnabled() || !button->interactable()) return nullptr;
        return button;
    }
    return nullptr;
}

}  // namespace platform
