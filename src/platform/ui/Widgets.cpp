// The UI widgets: graphics, labels, sliders, buttons, and the navigation that named UI events drive.
#include <algorithm>

#include "platform/content/Fields.h"
#include "platform/core/UIEvents.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Feedback.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UINavigation.h"

namespace platform {

// --- Graphic, Image, Text ---

void Graphic::Describe(TypeBuilder<Graphic>& t) { t.Field("color", &Graphic::color_); }

void Graphic::CrossFadeAlpha(float target, float duration, bool ignoreTimeScale) {
    // A hidden graphic runs no fade (its Update does not run): it takes the end value at once, as in the common
    // engines, rather than showing the rest of a stale fade when it is shown.
    if (duration <= 0 || !isActiveAndEnabled()) {
        SetCrossFadeAlpha(target);
        return;
    }
    // Starting from the alpha shown now lets a new fade take over from a running one without a
    // jump: interrupted at 0.4, it continues from 0.4.
    fadeFrom_ = crossFadeAlpha_;
    fadeTo_ = target;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    fadeUnscaled_ = ignoreTimeScale;
}

void Graphic::Update() {
    if (fadeDuration_ <= 0) return;
    fadeElapsed_ += fadeUnscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime();
    // The cap makes a long frame land exactly on the target: 0.6 s elapsed of a 0.5 s fade gives
    // 1, not 1.2.
    const float t = std::min(1.0f, fadeElapsed_ / fadeDuration_);
    crossFadeAlpha_ = math::Lerp(fadeFrom_, fadeTo_, t);
    // A zero duration doubles as the mark that no fade is running, which the first line of Update
    // tests.
    if (t >= 1) fadeDuration_ = 0;
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite_)
        .Field("fillAmount", &Image::fillAmount_)
        .Range(0, 1)
        .Field("filled", &Image::filled_);
}

void Image::SetFillAmount(float f) { fillAmount_ = math::Clamp01(f); }

void Text::Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text_)
        .Field("fontSize", &Text::fontSize_)
        .Field("alignment", &Text::alignment_)
        .Field("oneLine", &Text::oneLine_);
}

// Fills {0} and {1} in a single pass over the pattern: "{0}/{1}" with "3" and "10" gives "3/10".
// Inserted text is not scanned again, so an argument that itself contains "{1}" stays as it is.
// Other braces, such as "{2}", are copied unchanged.
std::string Format(std::string_view pattern, std::string_view arg0, std::string_view arg1) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The length test comes before the reads two places ahead, so a pattern ending in "{0" is
        // copied as plain text.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            (pattern[i + 1] == '0' || pattern[i + 1] == '1')) {
            out += pattern[i + 1] == '0' ? arg0 : arg1;
            // Skips the digit and the closing brace; the loop's own increment passes the opening
            // one.
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// --- Slider ---

void Slider::Describe(TypeBuilder<Slider>& t) {
    t.Field("minValue", &Slider::minValue_).Field("maxValue", &Slider::maxValue_).Field("value", &Slider::value_);
}

// Setting the value again pulls it into the new range: 2 becomes 5 when the minimum rises to 5.
// The old value is not remembered, so lowering the minimum later does not bring it back.
void Slider::SetMinValue(float v) {
    minValue_ = v;
    SetValue(value_);
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    SetValue(value_);
}

// std::clamp is undefined when its upper bound is below its lower one. Raising the upper bound to
// at least the minimum covers an inverted range: with 5..3 every finite value becomes 5.
void Slider::SetValue(float v) { value_ = std::clamp(v, minValue_, std::max(minValue_, maxValue_)); }

float Slider::normalizedValue() const {
    return maxValue_ > minValue_ ? (value_ - minValue_) / (maxValue_ - minValue_) : 0.0f;
}

// --- Button ---

void ButtonCall::Describe(TypeBuilder<ButtonCall>& t) {
    t.Field("target", &ButtonCall::target)
        .Field("operation", &ButtonCall::operation)
        .Field("argument", &ButtonCall::argument);
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable_).Field("onClick", &Button::onClick_);
}

void Button::Click() {
    if (!interactable_ || !isActiveAndEnabled()) return;
    const auto calls = onClick_;  // a call may rebuild the scene
    for (const auto& call : calls) {
        // Looked up just before its own call, so a target that an earlier call removed is noticed;
        // the remaining calls still run.
        GameObject* target = call.target.Get();
        if (!target) {
            Log::Error("button '" + name() + "': the target of '" + call.operation + "' is missing");
            continue;
        }
        gameObject().world().SendMessage(*target, call.operation, call.argument);
    }
}

// --- UI navigation ---

void NavigationEntry::Describe(TypeBuilder<NavigationEntry>& t) {
    t.Field("event", &NavigationEntry::event)
        .Field("show", &NavigationEntry::show)
        .Field("hide", &NavigationEntry::hide);
}

void UINavigation::Describe(TypeBuilder<UINavigation>& t) {
    t.Field("entries", &UINavigation::entries_).Operation("Navigate", &UINavigation::Receive);
}

void UINavigation::OnEnable() {
    // The callback holds this component's address, so OnDisable must remove it under the same key
    // before the component goes away.
    UIEvents::AddReceiver(gameObject().world(), this, [this](const std::string& event) { Receive(event); });
}

void UINavigation::OnDisable() { UIEvents::RemoveReceiver(gameObject().world(), this); }

void UINavigation::Receive(const std::string& event) {
    // Every entry with this name is applied, in table order, so a later entry can show again what
    // an earlier one hid. References that resolve to nothing are skipped.
    for (const auto& entry : entries_) {
        if (entry.event != event) continue;
        for (const auto& screen : entry.hide)
            if (GameObject* s = screen.Get()) s->SetActive(false);
        for (const auto& screen : entry.show)
            if (GameObject* s = screen.Get()) s->SetActive(true);
    }
}

void RegisterUITypes() {
    RegisterRecord<ButtonCall>();
    RegisterRecord<NavigationEntry>();
    RegisterComponent<Graphic>("Graphic");
    RegisterComponent<Image, Graphic>("Image");
    RegisterComponent<Text, Graphic>("Text");
    RegisterComponent<Slider>("Slider");
    RegisterComponent<Button>("Button");
    RegisterComponent<UINavigation>("UINavigation");
    RegisterCanvasTypes();
    RegisterFeedbackTypes();
}

}  // namespace platform
