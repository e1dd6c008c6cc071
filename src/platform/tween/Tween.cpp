// The tween makers of the current world and the registration of the ease names.
#include "platform/tween/Tween.h"

#include "platform/content/Fields.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenSystem.h"

namespace platform {
namespace {

// The makers below go through this, so they need a current world. KillAll and ActiveCount look the
// system up themselves because they must also work without one.
TweenSystem& CurrentTweens() { return World::Current().GetSystem<TweenSystem>(); }
using Channel = TweenSystem::TransformChannel;

}  // namespace

// The three overloads differ in the value type alone: what get returns, what set takes and the
// type of end select float, Vector3 or Color. Both functions are moved into the tween system, so
// what they capture by reference must outlive the tween's use of them.
Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return CurrentTweens().To(std::move(get), std::move(set), end, duration);
}
Tween Tweens::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration) {
    return CurrentTweens().To(std::move(get), std::move(set), end, duration);
}
Tween Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    return CurrentTweens().To(std::move(get), std::move(set), end, duration);
}

// Uses the lookups that can return null, so a call with no world, or in a world without a tween
// system, returns 0. That lets cleanup code call it during shutdown without checking first.
int Tweens::KillAll(const Object& target, bool complete) {
    World* world = World::CurrentOrNull();
    TweenSystem* system = world ? world->FindSystem<TweenSystem>() : nullptr;
    return system ? system->KillAll(target, complete) : 0;
}

// Gives 0 without a world or tween system, by the same lookups as KillAll.
int Tweens::ActiveCount() {
    World* world = World::CurrentOrNull();
    TweenSystem* system = world ? world->FindSystem<TweenSystem>() : nullptr;
    return system ? system->ActiveCount() : 0;
}

// The one maker here on Channel::Position; the punch and shake makers for position use
// Channel::LocalPosition, as DOLocalMove does.
Tween DOMove(Transform& transform, Vector3 end, float duration) {
    return CurrentTweens().Move(transform, Channel::Position, end, duration);
}
Tween DOLocalMove(Transform& transform, Vector3 end, float duration) {
    return CurrentTweens().Move(transform, Channel::LocalPosition, end, duration);
}
Tween DOScale(Transform& transform, Vector3 end, float duration) {
    return CurrentTweens().Move(transform, Channel::LocalScale, end, duration);
}
// Spreads one number over the three axes: an end of 2 becomes (2, 2, 2). It replaces all three, so
// a non-uniform scale does not keep its proportions; use the vector overload for that.
Tween DOScale(Transform& transform, float end, float duration) {
    return DOScale(transform, Vector3{end, end, end}, duration);
}

// Takes a punch vector where DOLocalMove takes an end value, on the same channel. The two can
// therefore address the same property of one transform.
Tween DOPunchPosition(Transform& transform, Vector3 punch, float duration, int vibrato, float elasticity) {
    return CurrentTweens().Punch(transform, Channel::LocalPosition, punch, duration, vibrato, elasticity);
}
Tween DOPunchScale(Transform& transform, Vector3 punch, float duration, int vibrato, float elasticity) {
    return CurrentTweens().Punch(transform, Channel::LocalScale, punch, duration, vibrato, elasticity);
}

// Strength is given per axis here; the overload below takes one number and calls this one, so both
// follow the same path into Shake.
Tween DOShakePosition(Transform& transform, float duration, Vector3 strength, int vibrato, float randomness,
                      bool fadeOut) {
    return CurrentTweens().Shake(transform, Channel::LocalPosition, duration, strength, vibrato, randomness, fadeOut);
}
// A strength of 0.5 becomes (0.5, 0.5, 0.5), depth included. Call the vector overload when the
// axes need different strengths.
Tween DOShakePosition(Transform& transform, float duration, float strength, int vibrato, float randomness,
                      bool fadeOut) {
    return DOShakePosition(transform, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}
// Rotation has no move or punch maker in this file; the shakes are the only users of
// Channel::LocalRotation.
Tween DOShakeRotation(Transform& transform, float duration, Vector3 strength, int vibrato, float randomness,
                      bool fadeOut) {
    return CurrentTweens().Shake(transform, Channel::LocalRotation, duration, strength, vibrato, randomness, fadeOut);
}
Tween DOShakeRotation(Transform& transform, float duration, float strength, int vibrato, float randomness,
                      bool fadeOut) {
    return DOShakeRotation(transform, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}
// Shares Channel::LocalScale with DOScale and DOPunchScale.
Tween DOShakeScale(Transform& transform, float duration, Vector3 strength, int vibrato, float randomness,
                   bool fadeOut) {
    return CurrentTweens().Shake(transform, Channel::LocalScale, duration, strength, vibrato, randomness, fadeOut);
}
Tween DOShakeScale(Transform& transform, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return DOShakeScale(transform, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}

// A plain float tween: what fades is decided entirely by get and set. Those two functions name no
// object, so the target is attached separately with SetTarget.
Tween DOFade(std::function<float()> get, std::function<void(float)> set, float end, float duration, Object* target) {
    return CurrentTweens().To(std::move(get), std::move(set), end, duration).SetTarget(target);
}

// Text has its own maker in the tween system because a string is not one of the value types To
// accepts. The target goes in as an argument here, where DOFade attaches it afterwards.
Tween DOText(std::function<std::string()> get, std::function<void(const std::string&)> set, std::string endText,
             float duration, bool scrambleNumerals, Object* target) {
    return CurrentTweens().Text(std::move(get), std::move(set), std::move(endText), duration, scrambleNumerals, target);
}

// Content refers to an ease by these strings, so changing one breaks content that uses it. A new
// enumerator needs a row here and a case in EaseAt; without the case it would run as Linear. The
// casts are needed because an enum class does not convert to int by itself.
void RegisterTweenTypes() {
    RegisterEnum<Ease>("Ease", {{"Linear", static_cast<int>(Ease::Linear)},
                                {"InQuad", static_cast<int>(Ease::InQuad)},
                                {"OutQuad", static_cast<int>(Ease::OutQuad)},
                                {"InOutQuad", static_cast<int>(Ease::InOutQuad)},
                                {"InCubic", static_cast<int>(Ease::InCubic)},
                                {"OutCubic", static_cast<int>(Ease::OutCubic)},
                                {"InOutCubic", static_cast<int>(Ease::InOutCubic)},
                                {"InBack", static_cast<int>(Ease::InBack)},
                                {"OutBack", static_cast<int>(Ease::OutBack)},
                                {"InOutBack", static_cast<int>(Ease::InOutBack)},
                                {"InSine", static_cast<int>(Ease::InSine)},
                                {"OutSine", static_cast<int>(Ease::OutSine)},
                                {"InOutSine", static_cast<int>(Ease::InOutSine)},
                                {"OutBounce", static_cast<int>(Ease::OutBounce)},
                                {"OutElastic", static_cast<int>(Ease::OutElastic)}});
}

}  // namespace platform
