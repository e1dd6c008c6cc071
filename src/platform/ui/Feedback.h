// UI feedback that plays out over a moment: a bar's trailing chunk, a short message, a number that floats up.
// Each runs on the unscaled clock (slow motion does not hold feedback back), draws nothing from the shared
// random generator and allocates nothing once it is running.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

template <class T>
class TypeBuilder;
class Image;
class Slider;
class Text;

// A filled image behind a slider's own fill that shows what the slider just lost: when the value drops, the
// trail holds the old level a moment, then drains down to the new one; when it rises, the trail follows at once.
class SliderTrail : public Component {
public:
    static void Describe(TypeBuilder<SliderTrail>& t);
    void Update() override;
    float shown() const { return shown_; }  // the trail's fill, 0..1 of the bar

private:
    Ref<Slider> slider_;
    ComponentCache<Image> image_;  // asked every frame
    float hold_ = 0.35f;           // seconds the lost chunk stays before it drains
    float drainRate_ = 7.0f;       // per second: the share of the chunk that drains, exponentially
    float shown_ = -1;             // below 0 until the first frame
    float holdLeft_ = 0;
    float lastTarget_ = 0;
};

// A short message on a label of the same object: Show puts it up, it pops, holds and fades out.
class Toast : public Component {
public:
    static void Describe(TypeBuilder<Toast>& t);
    void Awake() override;
    void Update() override;
    void Show(const std::string& message);
    bool showing() const { return elapsed_ < fadeIn_ + hold_ + fadeOut_; }

private:
    void Apply();
    float fadeIn_ = 0.12f;
    float hold_ = 1.4f;
    float fadeOut_ = 0.45f;
    float elapsed_ = 1e9f;
    Vector3 scale_ = Vector3::One();
};

// A label that rises from a point while it pops in and fades out (a damage number). Play restarts it.
class FloatingText : public Component {
public:
    static void Describe(TypeBuilder<FloatingText>& t);
    void Awake() override;
    void Update() override;
    // Shows the text in that colour, rising from `position` (its local position: the parent's units).
    void Play(const std::string& text, Color color, Vector2 position);
    bool playing() const { return elapsed_ < duration_; }

private:
    void Apply();
    float duration_ = 0.9f;       // seconds from the pop to gone
    float rise_ = 110;            // canvas units it climbs over its life
    float popScale_ = 1.6f;       // the scale it pops in at, settling to its own
    ComponentCache<Text> label_;  // asked every frame
    float elapsed_ = 1e9f;
    Vector2 start_{};
    Vector3 scale_ = Vector3::One();
};

void RegisterFeedbackTypes();

}  // namespace platform
