// The effect and sound tables' records, the reward coins and the reward claim control.
#include <cmath>

#include "game/match/FX_Data.h"
#include "game/match/GameManager.h"
#include "game/match/RewardCoinImg.h"
#include "game/match/RewardItemClaimer.h"
#include "game/match/SFX_Data.h"
#include "platform/content/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/Tween.h"

namespace Torvane {

void FX_Data::Describe(platform::TypeBuilder<FX_Data>& t) { t.Field("id", &FX_Data::id).Field("fx", &FX_Data::fx); }

void SFX_Data::Describe(platform::TypeBuilder<SFX_Data>& t) {
    t.Field("id", &SFX_Data::id).Field("clip", &SFX_Data::clip);
}

void RewardCoinImg::Describe(platform::TypeBuilder<RewardCoinImg>& t) { t.Field("rect", &RewardCoinImg::rect); }

platform::Transform& RewardCoinImg::Rect() const { return *rect; }

// Runs in two chained moves, a burst and then the flight to `endPos`, and returns before either
// has finished. `angles` needs at least one entry, since one is picked by a random index.
void RewardCoinImg::AnimateCoin(const std::vector<float>& angles, platform::Vector2 radiusRange, float duration,
                                platform::Ease ease, float delay, platform::Transform& endPos) {
    // The last callback hides the coin again, so each run has to switch it on first.
    gameObject().SetActive(true);
    const float angle = platform::At(angles, platform::Random::Range(0, static_cast<int>(angles.size())),
                                     "the reward coins' burst angles");
    const float r = platform::Random::Range(radiusRange.x, radiusRange.y);
    // The upper bound is left out, so each sign is -1, 0 or 1. At 60 degrees and radius 100 the
    // signs -1 and 1 give about (-50, 87); a 0 flattens that axis, and two zeros send the coin to
    // its parent's origin.
    const int sx = platform::Random::Range(-1, 2);
    const int sy = platform::Random::Range(-1, 2);
    const float radians = angle * platform::kDeg2Rad;
    const platform::Vector3 burst{r * std::cos(radians) * static_cast<float>(sx),
                                  r * std::sin(radians) * static_cast<float>(sy), 0};
    platform::Transform* coin = rect.Get();
    // The callbacks run after this call has returned, so they capture a Ref to the target and not
    // the reference parameter.
    platform::Ref<platform::Transform> end = &endPos;
    // The burst is in local space, around the coin's parent, while the flight below uses world
    // positions, so the target may sit under another parent.
    platform::DOLocalMove(*coin, burst, 0.25f)
        .SetEase(platform::Ease::OutBack)
        .OnComplete([coin, end, duration, ease, delay] {
            GameManager& gm = *GameManager::instance;
            gm.PlaySFX(7, 1.5f, nullptr, 1);
            // The target's position is read when the burst ends, not when the animation was
            // started. With a delay of 0.1 and a duration of 0.5 the coin lands 0.85 seconds after
            // the start.
            platform::DOMove(*coin, end->position(), duration).SetEase(ease).SetDelay(delay).OnComplete([coin, end] {
                GameManager::instance->PlaySFX(7, 1.5f, nullptr, -1);
                platform::DOShakeScale(*end, 0.1f, 0.5f, 10, 90, true);
                // Brings the display back to scale one after the shake, so its resting scale has
                // to be one.
                platform::DOScale(*end, platform::Vector3::One(), 0.2f);
                coin->gameObject().SetActive(false);
            });
        });
}

void RewardItemClaimer::Describe(platform::TypeBuilder<RewardItemClaimer>& t) {
    t.Field("itemIndex", &RewardItemClaimer::itemIndex)
        .Field("button", &RewardItemClaimer::button)
        .Operation("Claim", &RewardItemClaimer::Claim);
}

platform::GameObject& RewardItemClaimer::Button() const { return *button; }

void RewardItemClaimer::Claim() { platform::Log::Info("PLAY AD TO CLAIM REWARD"); }

}  // namespace Torvane
