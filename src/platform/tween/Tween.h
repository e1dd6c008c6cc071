// Tweens: values driven from a start value to an end value over time, with a delay, an ease, callbacks and a
// choice of scaled or unscaled time. Made by the functions below in the current world, stepped by its
// TweenSystem in the tween phase of the frame.
//
// Rules the game relies on:
// - A tween made during a frame takes its first step in the next frame's tween phase, with that frame's delta;
//   a 1 s tween made before frame 1 ends in frame 60 at time scale 1, in frame 120 at time scale 0.5.
// - The start value is read when the delay is over (at the tween's first step when there is none).
// - Tweens step in creation order, so when two drive one value the later one's value is the one that stays.
// - A tween with a target (a component or a game object) is dropped without any callback once the target is
//   destroyed (from the frame Destroy is called). A tween without a target lives until it ends or is killed,
//   so one that touches scene objects through a getter and setter should name its target.
// - Callbacks and setters run inside the engine's error boundary: an exception is logged and the tween is
//   dropped (setters, getters) or goes on as completed (callbacks); the frame goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"

namespace platform {

class Object;
class Transform;
class TweenSystem;

// A handle to one tween. Copyable and cheap; a handle whose tween ended (or from another world) does nothing
// and reads as inactive. Settings are meant to be chained right after creation; delay, ease and clock changes
// made later apply from the tween's next step.
class Tween {
public:
    Tween() = default;

    Tween& SetDelay(float seconds);                     // seconds before the tween begins; default 0
    Tween& SetEase(Ease ease);                          // default Ease::OutQuad
    Tween& SetUpdate(bool ignoreTimeScale);             // true: unscaled time; default false, scaled game time
    Tween& SetTarget(Object* target);                   // dropped without callbacks once the target is destroyed
    Tween& OnStart(std::function<void()> callback);     // once, when the delay is over and the start value is read
    Tween& OnComplete(std::function<void()> callback);  // once, when the tween reaches its end value

    // Ends the tween now. With complete, it first jumps to its end value and OnComplete runs.
    void Kill(bool complete = false);
    bool IsActive() const;  // made, and neither ended, killed nor dropped

private:
    friend class TweenSystem;
    Tween(TweenSystem* system, uint32_t world, uint32_t index, uint32_t generation)
        : system_(system), world_(world), index_(index), generation_(generation) {}
    TweenSystem* Live() const;  // the owning system when this handle still names a live tween

    TweenSystem* system_ = nullptr;
    uint32_t world_ = 0;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

struct Tweens {
    // Drives a value through its getter and setter to `end` over `duration` seconds.
    static Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    static Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration);
    static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);

    // Kills every tween whose target is `target`; for a game object, also those whose target is one of its
    // components (its transform's moves included). Returns how many it killed.
    static int KillAll(const Object& target, bool complete = false);
    static int ActiveCount();  // running tweens of the current world, waiting ones included
};

// Transform tweens; the transform is their target.
Tween DOMove(Transform& transform, Vector3 end, float duration);       // world position
Tween DOLocalMove(Transform& transform, Vector3 end, float duration);  // local position
Tween DOScale(Transform& transform, Vector3 end, float duration);      // local scale
Tween DOScale(Transform& transform, float end, float duration);        // uniform local scale

// Punches: the local position or scale springs towards start + punch and oscillates back to exactly the start.
// vibrato: swings per second; elasticity 0..1: how far a swing goes past the start (1 = as far as the punch).
Tween DOPunchPosition(Transform& transform, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween DOPunchScale(Transform& transform, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);

// Shakes: the local position, rotation (strength in degrees) or scale jumps to random offsets within
// `strength` on each axis and ends exactly at the start. vibrato: offsets per second; randomness 0..180:
// degrees by which each offset's direction may stray from the reverse of the one before; fadeOut: offsets
// shrink to nothing over the duration. Draws from the world's shared generator, so runs repeat with the seed.
Tween DOShakePosition(Transform& transform, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tween DOShakePosition(Transform& transform, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tween DOShakeRotation(Transform& transform, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tween DOShakeRotation(Transform& transform, float duration, float strength = 90, int vibrato = 10,
                      float randomness = 90, bool fadeOut = true);
Tween DOShakeScale(Transform& transform, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                   bool fadeOut = true);
Tween DOShakeScale(Transform& transform, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                   bool fadeOut = true);

// Fades an alpha exposed through a getter and setter (an image, a label, a group) to `end`.
Tween DOFade(std::function<float()> get, std::function<void(float)> set, float end, float duration, Object* target);

// Reveals `endText` from left to right over `duration`. Characters are UTF-8 code points; rich-text tags
// ("<sprite=\"btn_icon_gold\", index=0>", "<color=#fff>", "</b>") count as zero-width and are always shown
// whole, in place. Not-yet-revealed characters show, with scrambleNumerals, a random digit each (re-drawn every
// step), otherwise the start text's characters at those places. The last step sets exactly `endText`.
Tween DOText(std::function<std::string()> get, std::function<void(const std::string&)> set, std::string endText,
             float duration, bool scrambleNumerals = false, Object* target = nullptr);

// Registers the enumeration "Ease" (value names as above) so that components can author eases. Idempotent.
void RegisterTweenTypes();

}  // namespace platform
