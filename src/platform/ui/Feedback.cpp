/*
 * Drives three short effects from unscaled frame time: a trail behind a slider, a message and a
 * rising label. The trail polls its slider every frame and carries its level from one frame to the
 * next. The two labels are started by a call that sets elapsed_ to zero; after that Update adds
 * time and Apply derives the look from elapsed_, so a restart midway needs no cleanup. Awake has
 * to run before the first start, because it records the scale that Apply multiplies.
 */
#include "platform/ui/Feedback.h"

#include <algorithm>
#include <cmath>

#include "platform/content/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace platform {

// --- SliderTrail ---

void SliderTrail::Describe(TypeBuilder<SliderTrail>& t) {
    t.Field("slider", &SliderTrail::slider_)
        .Field("hold", &SliderTrail::hold_)
        .Range(0, 3)
        .Field("drainRate", &SliderTrail::drainRate_)
        .Range(0.1, 60);
}

void SliderTrail::Update() {
    const Slider* slider = slider_.Get();
    Image* image = image_.Get(gameObject());
    if (!slider || !image) return;
    const float target = slider->normalizedValue();
    const float dt = Time::unscaledDeltaTime();
    // A negative shown_ marks the first frame, when the trail jumps to the slider's level instead
    // of draining towards it.
    if (shown_ < 0 || target >= shown_) {
        shown_ = target;
        holdLeft_ = 0;
    } else if (target < lastTarget_) {
        holdLeft_ = hold_;  // every new loss holds the chunk again, so hits in a row add up in the trail
    } else if (holdLeft_ > 0) {
        holdLeft_ -= dt;
    } else {
        const float gap = shown_ - target;
        // Exponential decay makes the drain independent of the frame rate. With a gap of 0.3, a
        // rate of 7 and a frame of 1/60 s, about 0.267 of the gap is left. The decay alone would
        // only approach the target, so a remainder below 0.002 snaps to it.
        const float next = gap * std::exp(-drainRate_ * dt);
        shown_ = next < 0.002f ? target : target + next;
    }
    lastTarget_ = target;
    image->SetFillAmount(shown_);
}

// --- Toast ---

void Toast::Describe(TypeBuilder<Toast>& t) {
    t.Field("fadeIn", &Toast::fadeIn_)
        .Range(0, 2)
        .Field("hold", &Toast::hold_)
        .Range(0, 10)
        .Field("fadeOut", &Toast::fadeOut_)
        .Range(0, 5);
}

void Toast::Awake() {
    scale_ = transform().localScale();
    // elapsed_ starts far beyond the fade times, so this hides the label until the first Show.
    Apply();
}

void Toast::Show(const std::string& message) {
    if (Text* label = gameObject().GetComponent<Text>()) label->SetText(message);
    elapsed_ = 0;
    Apply();
}

void Toast::Update() {
    if (!showing()) return;
    elapsed_ += Time::unscaledDeltaTime();
    Apply();
}

// Halfway through a fade-in of 0.12 s, alpha is 0.5 and the scale 1 + 0.15 * 0.5 = 1.075. The
// fade-out branch is reached only while showing() holds past the hold time, which implies a
// fadeOut_ above zero for its division.
void Toast::Apply() {
    Text* label = gameObject().GetComponent<Text>();
    if (!label) return;
    float alpha = 0, pop = 0;
    if (elapsed_ < fadeIn_) {
        alpha = fadeIn_ > 0 ? elapsed_ / fadeIn_ : 1;
        pop = 1 - alpha;
    } else if (elapsed_ < fadeIn_ + hold_) {
        alpha = 1;
    } else if (showing()) {
        alpha = 1 - (elapsed_ - fadeIn_ - hold_) / fadeOut_;
    }
    label->SetCrossFadeAlpha(std::clamp(alpha, 0.0f, 1.0f));
    transform().SetLocalScale(scale_ * (1 + 0.15f * pop));
}

// --- FloatingText ---

void FloatingText::Describe(TypeBuilder<FloatingText>& t) {
    t.Field("duration", &FloatingText::duration_)
        .Range(0.1, 5)
        .Field("rise", &FloatingText::rise_)
        .Field("popScale", &FloatingText::popScale_)
        .Range(0.1, 4);
}

void FloatingText::Awake() {
    scale_ = transform().localScale();
    Apply();
}

void FloatingText::Play(const std::string& text, Color color, Vector2 position) {
    if (Text* label = gameObject().GetComponent<Text>()) {
        label->SetText(text);
        label->SetColor(color);
    }
    start_ = position;
    elapsed_ = 0;
    Apply();
}

void FloatingText::Update() {
    if (!playing()) return;
    elapsed_ += Time::unscaledDeltaTime();
    Apply();
}

void FloatingText::Apply() {
    Text* label = label_.Get(gameObject());
    if (!label) return;
    // Finished or not yet played: only the alpha changes, so a label that was never played keeps
    // its authored position and scale.
    if (!playing()) {
        label->SetCrossFadeAlpha(0);
        return;
    }
    const float t = elapsed_ / duration_;
    const float pop = std::min(1.0f, elapsed_ / 0.18f);  // the first moments: from big to its own size
    transform().SetLocalScale(scale_ * math::Lerp(popScale_, 1.0f, EaseAt(Ease::OutBack, pop)));
    transform().SetLocalPosition(
        {start_.x, start_.y + rise_ * EaseAt(Ease::OutCubic, t), transform().localPosition().z});
    // Opaque for the first 60% of its life, then a linear fade: at t = 0.8 the alpha is 1 - 0.2 /
    // 0.4 = 0.5.
    label->SetCrossFadeAlpha(t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f);
}

void RegisterFeedbackTypes() {
    RegisterComponent<SliderTrail>("SliderTrail");
    RegisterComponent<Toast>("Toast");
    RegisterComponent<FloatingText>("FloatingText");
}

}  // namespace platform
