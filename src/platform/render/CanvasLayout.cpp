// Canvas geometry: the laid-out UI hierarchy walked into window pixels, and which button a press reaches.
#include "platform/render/CanvasLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {

Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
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

void Walk(const GameObject& object, const Affine2& parentFrame, float parentAlpha, bool parentInteractable,
          bool parentBlocks, int depth, std::vector<CanvasElement>& out) {
    CanvasElement e;
    e.object = &object;
    e.graphic = object.GetComponent<Graphic>();
    e.depth = depth;
    e.frame = parentFrame * LocalFrame(object.transform());
    if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
        e.rectMin = rect->rectMin();
        e.rectMax = rect->rectMax();
    }
    e.alpha = parentAlpha;
    e.interactable = parentInteractable;
    e.blocksRaycasts = parentBlocks;
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>()) {
        e.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
        e.interactable = e.interactable && group->interactable;
        e.blocksRaycasts = e.blocksRaycasts && group->blocksRaycasts;
    }
    out.push_back(e);
    const Affine2 frame = e.frame;
    const float alpha = e.alpha;
    const bool interactable = e.interactable, blocks = e.blocksRaycasts;
    for (Transform* child : object.transform().children()) {
        const GameObject& c = child->gameObject();
        if (c.activeSelf()) Walk(c, frame, alpha, interactable, blocks, depth + 1, out);
    }
}

}  // namespace

void LayoutCanvas(const GameObject& canvasRoot, const CanvasMetrics& metrics, std::vector<CanvasElement>& out) {
    out.clear();
    if (!canvasRoot.activeInHierarchy()) return;
    const Affine2 rootFrame = Affine2::Translate(metrics.centre) * Affine2::Scale({metrics.scale, metrics.scale});
    for (Transform* child : canvasRoot.transform().children()) {
        const GameObject& c = child->gameObject();
        if (c.activeSelf()) Walk(c, rootFrame, 1, true, true, 0, out);
    }
}

bool ElementContains(const CanvasElement& element, Vector2 pixel) {
    Affine2 inverse;
    if (!element.frame.Invert(inverse)) return false;
    const Vector2 p = inverse.Apply(pixel);
    return p.x >= element.rectMin.x && p.x <= element.rectMax.x && p.y >= element.rectMin.y && p.y <= element.rectMax.y;
}

Vector2 ElementCentre(const CanvasElement& element) {
    return element.frame.Apply((element.rectMin + element.rectMax) * 0.5f);
}

Button* HitTestButton(const std::vector<CanvasElement>& elements, Vector2 pixel) {
    // As the common engines raycast: the topmost graphic under the pointer takes the press, and the nearest
    // button on it or its ancestors handles it. A panel drawn over a button therefore blocks it.
    // A canvas group that does not block lets presses through to what lies under it.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->graphic || !it->graphic->enabled() || !it->blocksRaycasts || !ElementContains(*it, pixel)) continue;
        Button* button = it->object->GetComponentInParent<Button>();
        if (!it->interactable || !button || !button->isActiveAndEnabled() || !button->interactable()) return nullptr;
        return button;
    }
    return nullptr;
}

const CanvasElement* FindElement(const std::vector<CanvasElement>& elements, const GameObject* object) {
    for (const CanvasElement& e : elements)
        if (e.object == object) return &e;
    return nullptr;
}

}  // namespace platform
