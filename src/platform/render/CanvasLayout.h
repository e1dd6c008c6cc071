// Where the UI canvas lands in a window: every UI object's frame in window pixels, and which button a pointer is
// over. Pure geometry over the laid-out canvas (see ui/Canvas.h), shared by the renderer and the window's
// pointer handling.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Canvas.h"

namespace platform {

class Button;
class GameObject;
class Graphic;

// A 2D affine map p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const;  // this after o
    bool Invert(Affine2& out) const;            // false when singular (a zero scale)
    static Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine2 Rotate(float degrees);  // counter-clockwise with y up
};

// One UI object as laid out: its frame maps its own rectangle's units (origin at its pivot, y up) to window
// pixels; rectMin/rectMax are the rectangle in those units (zero size for an object without a graphic).
struct CanvasElement {
    const GameObject* object = nullptr;  // valid until the scene changes
    const Graphic* graphic = nullptr;    // the object's first graphic, or nullptr
    Affine2 frame;
    Vector2 rectMin{}, rectMax{};
    int depth = 0;             // 0 for the canvas root's children
    float alpha = 1;           // the product of the canvas groups' alphas above it, itself included
    bool interactable = true;  // no canvas group above it locks it
    bool blocksRaycasts = true;
};

// Walks the canvas depth first in sibling order (the draw order: later is on top), active objects only. The
// root stands for the window (its origin at the window's centre); an object sits at its local position in its
// parent's frame, turned by its local Z rotation and scaled by its local scale, its rectangle that of its
// RectTransform (a point without one). The canvas must have been laid out for `metrics` (CanvasSystem).
void LayoutCanvas(const GameObject& canvasRoot, const CanvasMetrics& metrics, std::vector<CanvasElement>& out);

// The button that a press at the pixel reaches: the topmost graphic there takes it and the nearest button on
// it or its ancestors handles it; nullptr when that graphic has none, or it is not interactable.
Button* HitTestButton(const std::vector<CanvasElement>& elements, Vector2 pixel);

// Whether a laid-out element's rectangle holds a window pixel.
bool ElementContains(const CanvasElement& element, Vector2 pixel);

// The window pixel at the centre of an element's rectangle.
Vector2 ElementCentre(const CanvasElement& element);

// The laid-out element of an object, or nullptr when it is not on the screen.
const CanvasElement* FindElement(const std::vector<CanvasElement>& elements, const GameObject* object);

}  // namespace platform
