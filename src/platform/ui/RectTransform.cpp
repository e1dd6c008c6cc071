/*
 * Turns anchors, pivot and size into a local position and a rectangle measured from the pivot,
 * with optional portrait values laid over the landscape ones. The canvas layout calls Resolve from
 * parent to child, passing the parent's bounds. The current offset from the anchors has no field
 * of its own: it is the local position minus reference_, so whatever moves the transform between
 * layouts also moves the offset. Enabling a rectangle or changing its anchors or size only marks
 * the canvas system dirty, and the new bounds appear at the next layout.
 */
#include "platform/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace platform {

// A portrait variant is authored as an object of the values it changes, or left out.
template <>
struct FieldCodec<RectVariant> {
    static void Read(const nlohmann::ordered_json& v, RectVariant& out, ReadContext& ctx) {
        out = {};
        // Null means no variant. An empty object does count as present, but overrides nothing.
        if (v.is_null()) return;
        if (!v.is_object()) ctx.Fail(std::string("expected a portrait layout object, found ") + JsonKind(v));
        out.present = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            ReadContext::Scope scope(ctx, it.key());
            const std::string& key = it.key();
            auto vector = [&](std::optional<Vector2>& field) {
                // The field is assigned only for a key that occurs; the others stay empty, and
                // Current falls back to the landscape value for them.
                Vector2 value;
                FieldCodec<Vector2>::Read(it.value(), value, ctx);
                field = value;
            };
            if (key == "anchorMin")
                vector(out.anchorMin);
            else if (key == "anchorMax")
                vector(out.anchorMax);
            else if (key == "pivot")
                vector(out.pivot);
            else if (key == "size")
                vector(out.size);
            else if (key == "position")
                vector(out.position);
            else if (key == "scale") {
                float s = 1;
                FieldCodec<float>::Read(it.value(), s, ctx);
                out.scale = s;
            } else {
                ctx.Fail("a portrait layout has no value named '" + key +
                         "' (anchorMin, anchorMax, pivot, size, position, scale)");
            }
        }
    }
    static void Write(const RectVariant& v, nlohmann::ordered_json& out) {
        // An absent variant is written as null, which Read turns back into an absent one.
        out = nullptr;
        if (!v.present) return;
        out = nlohmann::ordered_json::object();
        auto vector = [&](const char* key, const std::optional<Vector2>& field) {
            if (field) FieldCodec<Vector2>::Write(*field, out[key]);
        };
        vector("anchorMin", v.anchorMin);
        vector("anchorMax", v.anchorMax);
        vector("pivot", v.pivot);
        vector("size", v.size);
        vector("position", v.position);
        if (v.scale) FieldCodec<float>::Write(*v.scale, out["scale"]);
    }
};

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("size", &RectTransform::size_)
        .Field("portrait", &RectTransform::portrait_);
}

namespace {
void MarkCanvasDirty(const Component& c) { c.gameObject().world().GetSystem<CanvasSystem>().MarkDirty(); }
}  // namespace

void RectTransform::OnEnable() { MarkCanvasDirty(*this); }

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    MarkCanvasDirty(*this);
}

void RectTransform::SetSizeDelta(Vector2 size) {
    size_ = size;
    MarkCanvasDirty(*this);
}

Vector2 RectTransform::anchoredPosition() const {
    const Vector3 p = transform().localPosition();
    return Vector2{p.x, p.y} - reference_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    const Vector3 local = transform().localPosition();
    transform().SetLocalPosition({reference_.x + p.x, reference_.y + p.y, local.z});
}

RectTransform::Resolved RectTransform::Current(bool portrait) const {
    if (!portrait || !portrait_.present) return {anchorMin_, anchorMax_, pivot_, size_};
    // Each value falls back separately, so a variant that names only a size keeps the landscape
    // anchors and pivot.
    return {portrait_.anchorMin.value_or(anchorMin_), portrait_.anchorMax.value_or(anchorMax_),
            portrait_.pivot.value_or(pivot_), portrait_.size.value_or(size_)};
}

void RectTransform::Resolve(Vector2 parentMin, Vector2 parentMax, bool portrait) {
    const Resolved r = Current(portrait);
    const Vector2 span = parentMax - parentMin;
    const Vector2 lo{parentMin.x + span.x * r.anchorMin.x, parentMin.y + span.y * r.anchorMin.y};
    const Vector2 hi{parentMin.x + span.x * r.anchorMax.x, parentMin.y + span.y * r.anchorMax.y};
    // The size is added to the span between the anchors. In a parent from -640 to 640, anchors 0
    // and 1 with a size of -40 give 1280 - 40 = 1240; both anchors at 1 with a size of 200 give
    // just 200.
    const Vector2 size = hi - lo + r.size;
    const Vector2 reference{lo.x + (hi.x - lo.x) * r.pivot.x, lo.y + (hi.y - lo.y) * r.pivot.y};
    // Bounds are relative to the pivot, which is the object's origin: a width of 200 with pivot 1
    // runs from -200 to 0.
    rectMin_ = {-r.pivot.x * size.x, -r.pivot.y * size.y};
    rectMax_ = {(1 - r.pivot.x) * size.x, (1 - r.pivot.y) * size.y};

    const Orientation wanted = portrait ? Orientation::Portrait : Orientation::Landscape;
    // Read before reference_ is replaced below, since it subtracts the old one. With an old
    // reference of 600 and a local x of 580 the offset is -20, and a new reference of 740 then
    // gives 720.
    Vector2 offset = anchoredPosition();
    if (applied_ == Orientation::None) {
        // The first layout: the local position is still the authored offset.
        landscapePosition_ = offset;
        landscapeScale_ = transform().localScale();
    }
    // Variant position and scale are applied only when the orientation changes, so a further
    // layout in the same orientation keeps moves and scaling made at run time. Turning back to
    // landscape restores the values saved at the first layout.
    if (applied_ != wanted && portrait_.present) {
        if (portrait_.position) offset = portrait ? *portrait_.position : landscapePosition_;
        if (portrait_.scale) transform().SetLocalScale(portrait ? Vector3::One() * *portrait_.scale : landscapeScale_);
    }
    applied_ = wanted;
    reference_ = reference;
    // Needs the new reference_ already in place, because the local position is built from it.
    SetAnchoredPosition(offset);
}

void RegisterRectTransformTypes() { RegisterComponent<RectTransform>("RectTransform"); }

}  // namespace platform
