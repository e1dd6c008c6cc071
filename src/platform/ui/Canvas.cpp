// The canvas layout: fitting the reference screen into a window, resolving anchors into transforms, groups
// and panel entrances.
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/VirtualCamera.h"
#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// Each axis is fitted by sorted side, so one formula serves both orientations: 1920x1080 and
// 1080x1920 both give a scale of 1.5. A 1000x1000 window gives min(1000/720, 1000/1280) = 0.78125,
// so 1280 units fit across it. Sides are raised to at least 1, which keeps the scale above zero
// for the divisions below.
CanvasMetrics CanvasMetrics::Fit(int windowWidth, int windowHeight, Vector2 reference) {
    CanvasMetrics m;
    const float w = static_cast<float>(std::max(windowWidth, 1));
    const float h = static_cast<float>(std::max(windowHeight, 1));
    const float refShort = std::min(reference.x, reference.y), refLong = std::max(reference.x, reference.y);
    m.scale = std::min(std::min(w, h) / refShort, std::max(w, h) / refLong);
    m.centre = {w * 0.5f, h * 0.5f};
    m.visible = {w / m.scale, h / m.scale};
    m.portrait = h > w;
    return m;
}

// --- Canvas ---

void Canvas::Describe(TypeBuilder<Canvas>&) {}

void Canvas::OnEnable() { gameObject().world().GetSystem<CanvasSystem>().Register(*this); }

void Canvas::OnDisable() { gameObject().world().GetSystem<CanvasSystem>().Unregister(*this); }

namespace {

// Walks depth first, because a child's anchors need its parent's rectangle already resolved. The
// bounds handed down are relative to the parent's own origin, the space in which the children's
// local positions are measured.
void ResolveChildren(const Transform& parent, Vector2 parentMin, Vector2 parentMax, bool portrait) {
    for (Transform* child : parent.children()) {
        Vector2 min{}, max{};  // an object without a rectangle is a point at its origin
        if (RectTransform* rect = child->gameObject().GetComponent<RectTransform>()) {
            rect->Resolve(parentMin, parentMax, portrait);
            min = rect->rectMin();
            max = rect->rectMax();
        }
        ResolveChildren(*child, min, max, portrait);
    }
}

}  // namespace

void Canvas::Resolve() {
    const CanvasSystem& system = gameObject().world().GetSystem<CanvasSystem>();
    ResolveChildren(transform(), system.safeMin(), system.safeMax(), system.metrics().portrait);
}

// --- CanvasSystem ---

void CanvasSystem::Step() {
    // However many rectangles mark themselves dirty before this step, they share one layout pass.
    if (dirty_) ResolveNow();
}

void CanvasSystem::SetScreen(int width, int height, ScreenInsets safe) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // dirty_ starts out true, so the first call lays out even when it passes the default screen.
    if (screen_ == Vector2Int{width, height} && safe_ == safe && !dirty_) return;
    screen_ = {width, height};
    safe_ = safe;
    metrics_ = CanvasMetrics::Fit(width, height);
    const Vector2 half = metrics_.visible * 0.5f;
    const float s = metrics_.scale;
    // Insets arrive in pixels and are divided by the scale to become canvas units. On a 2340x1080
    // window the scale is 1.5 and half the width 780 units, so a left inset of 90 pixels puts
    // safeMin_.x at -780 + 60 = -720.
    safeMin_ = {-half.x + safe.left / s, -half.y + safe.bottom / s};
    safeMax_ = {half.x - safe.right / s, half.y - safe.top / s};
    ResolveNow();
}

void CanvasSystem::ResolveNow() {
    // Cleared before the loop, so a mark made while the canvases resolve survives for the next
    // Step.
    dirty_ = false;
    for (size_t i = 0; i < canvases_.size(); ++i) canvases_[i]->Resolve();  // by index: laying out adds no canvas
}

bool CanvasSystem::WorldToCanvas(Vector3 world, Vector2& canvas) const {
    const CameraBrain* brain = world_ ? world_->FindSystem<CameraBrain>() : nullptr;
    if (!brain || !brain->Live()) return false;
    const float aspect = metrics_.visible.x / metrics_.visible.y;
    Vector2 ndc;
    if (!brain->WorldToViewport(world, aspect, ndc)) return false;
    // An ndc of 1 lands half the visible extent from the origin, at the window's edge: with 1280
    // units visible, 0.5 becomes 320.
    canvas = {ndc.x * metrics_.visible.x * 0.5f, ndc.y * metrics_.visible.y * 0.5f};
    return true;
}

void CanvasSystem::Register(Canvas& canvas) {
    // The constructor does not keep its world, so WorldToCanvas answers false until a first canvas
    // has registered. The list holds plain pointers, which OnDisable takes out again.
    world_ = &canvas.gameObject().world();
    canvases_.push_back(&canvas);
    dirty_ = true;
}

void CanvasSystem::Unregister(Canvas& canvas) { std::erase(canvases_, &canvas); }

// --- CanvasGroup, PanelEntrance ---

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Range(0, 1)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

void PanelEntrance::Describe(TypeBuilder<PanelEntrance>& t) {
    t.Field("delay", &PanelEntrance::delay_)
        .Range(0, 5)
        .Field("duration", &PanelEntrance::duration_)
        .Range(0, 5)
        .Field("fromScale", &PanelEntrance::fromScale_)
        .Range(0, 2)
        .Field("ignoreTimeScale", &PanelEntrance::ignoreTimeScale_);
}

void PanelEntrance::OnEnable() {
    if (!gameObject().GetComponent<CanvasGroup>())
        throw MissingReferenceError("the panel entrance of '" + name() + "' needs a CanvasGroup on its object");
    // The scale is taken only on the first showing. Apply overwrites the local scale, so a panel
    // hidden halfway and shown again would otherwise take its shrunken size for its own.
    if (!hasScale_) {
        scale_ = transform().localScale();
        hasScale_ = true;
    }
    elapsed_ = 0;
    Apply();
}

void PanelEntrance::Update() {
    if (!entering()) return;
    elapsed_ += ignoreTimeScale_ ? Time::unscaledDeltaTime() : Time::deltaTime();
    Apply();
}

void PanelEntrance::Apply() {
    CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
    if (!group) return;  // reported when the panel was shown
    // With a delay of 0.1 and a duration of 0.35, an elapsed time of 0.275 gives t = 0.5. A zero
    // duration avoids the division and jumps from 0 to 1 when the delay is over.
    const float t =
        duration_ > 0 ? std::clamp((elapsed_ - delay_) / duration_, 0.0f, 1.0f) : (elapsed_ >= delay_ ? 1.0f : 0.0f);
    group->alpha = EaseAt(Ease::OutQuad, t);
    group->interactable = group->blocksRaycasts = t >= 1;
    const float s = math::Lerp(fromScale_, 1.0f, EaseAt(Ease::OutBack, t));
    transform().SetLocalScale(scale_ * s);
}

void RegisterCanvasTypes() {
    RegisterComponent<Canvas>("Canvas");
    RegisterComponent<CanvasGroup>("CanvasGroup");
    RegisterComponent<PanelEntrance>("PanelEntrance");
    // Rectangles are registered here too, so a caller needs no separate call for them.
    RegisterRectTransformTypes();
}

}  // namespace platform
