// The UI canvas on a screen of any shape: how canvas units map to pixels, the screen's safe area, and the
// layout that resolves every rectangle's anchors into its transform. The renderer, the pointer and game code
// all see the same positions; headless programs lay out for the reference screen.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace platform {

template <class T>
class TypeBuilder;
class RectTransform;

// Pixels cut off at the screen's edges (a phone's notch, rounded corners, the home bar).
struct ScreenInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const ScreenInsets&) const = default;
};

// The canvas authored for a reference screen (1280x720 landscape), fitted into a window. The shorter side of
// the window spans the reference's shorter side (720 units), so text keeps its size in portrait, unless the
// longer side would then show less than the reference's longer side (a squarish window), when that side
// decides. The canvas origin sits at the window's centre. Pixels are framebuffer pixels, y up, origin
// bottom-left.
struct CanvasMetrics {
    float scale = 1;        // window pixels per canvas unit
    Vector2 centre{};       // window pixels of the canvas origin
    Vector2 visible{};      // the whole window's extent in canvas units
    bool portrait = false;  // the window is taller than wide
    static CanvasMetrics Fit(int windowWidth, int windowHeight, Vector2 reference = {1280, 720});
    Vector2 ToPixels(Vector2 canvas) const { return centre + canvas * scale; }
};

// The root of a UI hierarchy. Its rectangle is the screen's safe area; its children anchor to it.
class Canvas : public Component {
public:
    static void Describe(TypeBuilder<Canvas>& t);
    void OnEnable() override;
    void OnDisable() override;

    // Lays out every rectangle below the root, shown or hidden, for the canvas system's screen.
    void Resolve();
};

// The screen the canvases are laid out for, and the layout itself: in the UI phase of a frame in which a
// rectangle came into view or changed, and at once when the screen changes. A steady frame costs nothing.
class CanvasSystem : public System {
public:
    explicit CanvasSystem(World&) {}
    FramePhase Phase() const override { return FramePhase::Cameras; }
    int Order() const override { return 1; }  // after the camera brain, so projections use this frame's view
    void Step() override;

    // The window's framebuffer size and safe insets in pixels (headless: the 1280x720 reference, no insets).
    void SetScreen(int width, int height, ScreenInsets safe = {});
    Vector2Int screen() const { return screen_; }
    const CanvasMetrics& metrics() const { return metrics_; }
    Vector2 safeMin() const { return safeMin_; }  // the safe area in canvas units, relative to the canvas origin
    Vector2 safeMax() const { return safeMax_; }

    void MarkDirty() { dirty_ = true; }
    void ResolveNow();  // every registered canvas, now

    // Where a world point shows on the canvas through the live camera, in canvas units; false when no camera
    // speaks yet or the point is behind it.
    bool WorldToCanvas(Vector3 world, Vector2& canvas) const;

    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);

private:
    World* world_ = nullptr;
    std::vector<Canvas*> canvases_;
    Vector2Int screen_{1280, 720};
    ScreenInsets safe_{};
    CanvasMetrics metrics_ = CanvasMetrics::Fit(1280, 720);
    Vector2 safeMin_{-640, -360}, safeMax_{640, 360};
    bool dirty_ = true;
    friend class Canvas;
};

// Fades and locks a part of the UI as one: its alpha multiplies the alpha of everything below it, and while it
// is not interactable nothing below it takes a press (nor, without blocksRaycasts, blocks one).
class CanvasGroup : public Component {
public:
    static void Describe(TypeBuilder<CanvasGroup>& t);
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// A panel that comes in rather than popping up: each time it is shown it waits, then fades in from
// transparent and grows from `fromScale` to its own scale. Needs a CanvasGroup on its object; presses reach
// it only once it is in.
class PanelEntrance : public Component {
public:
    static void Describe(TypeBuilder<PanelEntrance>& t);
    void OnEnable() override;
    void Update() override;
    bool entering() const { return elapsed_ < delay_ + duration_; }

private:
    void Apply();
    float delay_ = 0;         // seconds before it starts to come in
    float duration_ = 0.35f;  // seconds of the fade and the growth
    float fromScale_ = 0.85f;
    bool ignoreTimeScale_ = true;  // unscaled time: slow motion does not hold it back
    float elapsed_ = 0;
    Vector3 scale_ = Vector3::One();
    bool hasScale_ = false;
};

void RegisterCanvasTypes();

}  // namespace platform
