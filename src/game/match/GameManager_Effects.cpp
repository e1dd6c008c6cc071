// The match's shared services: slow motion, camera shake, effects and sounds by table index, the swipe arrow
// and weapon spawning.
#include "game/match/GameManager.h"
#include "game/match/MatchTrace.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/content/Template.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

namespace Torvane {

// Serves requests from the fight by driving scene objects that already exist; only weapons are
// spawned anew. Effects and sounds are found by table index and then by variant, and a MatchTrace
// in the world, if there is one, is told what was chosen. Slow motion, shake and the arrow are
// started here and finish through their completion callbacks, which bring the value back to rest,
// so callers need no second call. ShakeCam relies on the noise that Init fetched.
void GameManager::SetTimeScale(bool reset) {
    if (!slowMotion) return;
    // A reset jumps straight to normal speed with no easing, as Init needs at the start of a
    // scene.
    if (reset) {
        platform::Time::SetTimeScale(1);
        return;
    }
    auto get = [] { return platform::Time::timeScale(); };
    auto set = [](float v) { platform::Time::SetTimeScale(v); };
    // On the unscaled clock: on the scaled one the slow motion would stretch its own easing and hold, and a
    // scale of 0 would stop the clock that is to bring time back.
    const float delay = slowmoDuration;
    // With the defaults the clock eases from 1 to 0.5 in 0.25 seconds, stays there for 0.5, and
    // returns in another 0.25: one real second in all.
    platform::Tweens::To(get, set, slowMoScale, 0.25f)
        .SetUpdate(true)
        .SetTarget(this)
        .OnComplete([this, get, set, delay] {
            // Started from the completion callback, so the way back cannot begin before the slow
            // speed is reached.
            platform::Tweens::To(get, set, 1.0f, 0.25f).SetDelay(delay).SetUpdate(true).SetTarget(this);
        });
}

void GameManager::ShakeCam() {
    platform::CameraNoise* noise = mainCamNoise.Get();
    if (!noise) throw platform::MissingReferenceError("the main camera's noise was not fetched");
    // The gain climbs from its current value to the target over the whole duration and then drops
    // to 0 in one step, so the shake is strongest just before it ends.
    platform::Tweens::To([noise] { return noise->m_AmplitudeGain; }, [noise](float v) { noise->m_AmplitudeGain = v; },
                         camShakeamplitude, camShakeDuration)
        .SetTarget(noise)
        .OnComplete([noise] { noise->m_AmplitudeGain = 0; });
    // Frequency runs beside amplitude for the same time, and both end at 0, the resting state Init
    // set.
    platform::Tweens::To([noise] { return noise->m_FrequencyGain; }, [noise](float v) { noise->m_FrequencyGain = v; },
                         camShakefrequency, camShakeDuration)
        .SetTarget(noise)
        .OnComplete([noise] { noise->m_FrequencyGain = 0; });
}

void GameManager::PlayFX(int32_t index, platform::Vector3 pos, platform::Quaternion rot, platform::Transform* parent,
                         bool setParent, int32_t subIndex, bool setLoc) {
    const auto& variants = platform::At(inGameFX, index, "the effect table").Fx();
    // With 3 variants the draw has to give 0, 1 or 2, so the upper bound is exclusive. An effect
    // with an empty list has no valid variant to play.
    const int variant = subIndex == -1 ? platform::Random::Range(0, static_cast<int>(variants.size())) : subIndex;
    // This is the shared scene object, not a copy: playing the same variant again moves and
    // restarts the one already there.
    platform::ParticleSystem& effect = *platform::At(variants, variant, "the variants of an effect");
    // Applied before the parent changes, so the position is local to the parent the effect has at
    // this moment.
    if (setLoc) {
        effect.transform().SetLocalPosition(pos);
        effect.transform().SetLocalRotation(rot);
    }
    if (setParent) effect.transform().SetParent(parent, true);
    effect.Play(true);
    // Reports the variant actually played, so a random draw can be followed; callers passed only
    // -1.
    if (const auto* trace = gameObject().world().FindSystem<MatchTrace>(); trace && trace->onEffect)
        trace->onEffect(index, variant, true);
}

void GameManager::StopFX(int32_t index, platform::Vector3 pos, platform::Quaternion rot, platform::Transform* parent,
                         bool setParent) {
    // The variant PlayFX drew is not remembered, so all of them are stopped.
    for (const auto& variant : platform::At(inGameFX, index, "the effect table").Fx()) {
        platform::ParticleSystem& effect = *variant;
        effect.transform().SetPosition(pos);
        effect.transform().SetRotation(rot);
        if (setParent) effect.transform().SetParent(parent, true);
        effect.Stop(true);
    }
    // The -1 stands for all variants, and false marks a stop.
    if (const auto* trace = gameObject().world().FindSystem<MatchTrace>(); trace && trace->onEffect)
        trace->onEffect(index, -1, false);
}

void GameManager::PlaySFX(int32_t index, float pitch, platform::AudioSource* s, int32_t subIndex) {
    platform::AudioSource& source = s ? *s : *sfxSource;
    // The pitch stays on the source after the call, so every use of this method sets its own
    // before playing.
    source.pitch = pitch;
    const auto& clips = platform::At(inGameSFX, index, "the sound table").Clip();
    const int variant = subIndex == -1 ? platform::Random::Range(0, static_cast<int>(clips.size())) : subIndex;
    source.PlayOneShot(platform::At(clips, variant, "the variants of a sound"));
    if (const auto* trace = gameObject().world().FindSystem<MatchTrace>(); trace && trace->onSound)
        trace->onSound(index, variant, pitch, source);
}

void GameManager::AnimateArrow(float degrees, bool on) {
    platform::Image* arrow = ArrowImg.Get();
    if (!arrow) throw platform::MissingReferenceError("the swipe arrow image is not set");
    arrow->transform().SetLocalEulerAngles({0, 0, degrees});
    arrow->CrossFadeAlpha(on ? 1.0f : 0.0f, arrowFadDur, true);
    const float fade = arrowFadDur;
    // The arrow fades out once the punch ends, even when it was switched on, so one call with on
    // set to true gives a complete hint.
    platform::DOPunchScale(arrow->transform(), platform::Vector3::One() * arrowScaleEndValue, arrowScaleDur, 10, 1)
        .OnComplete([arrow, fade] { arrow->CrossFadeAlpha(0, fade, true); });
}

platform::GameObject& GameManager::GetWeapon(platform::Transform& r_hand) {
    return GetWeapon(r_hand, resourcesManager->SelectedWeapon());
}

// Each call spawns another weapon in the hand and leaves earlier ones alone; the caller must
// remove a weapon it replaces.
platform::GameObject& GameManager::GetWeapon(platform::Transform& r_hand, int32_t index) {
    WeaponData& record = platform::At(resourcesManager->Weapons(), index, "the weapons");
    platform::GameObject& spawned = platform::Instantiate(record.ObjectTemplate(), &r_hand);
    // Set after parenting, so the record's position, rotation and scale are relative to the hand
    // and fit the grip in any pose.
    spawned.transform().SetLocalPosition(record.Postion());
    spawned.transform().SetLocalEulerAngles(record.Rotation());
    spawned.transform().SetLocalScale(record.Scale());
    return spawned;
}

}  // namespace Torvane
