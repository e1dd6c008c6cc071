// The clock and the generator, and their static access through the current world.
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace platform {

// Steps the clock and produces the random sequence, with static functions that forward to
// whichever world is current at the call. The frame count is the source of unscaled time, while
// scaled time has to be summed step by step because the scale may change between frames. Each
// random draw moves the shared state on, so a repeatable run needs the same draws in the same
// order, not just the same seed.
void Clock::Advance() {
    ++frameCount_;
    unscaledTime_ = static_cast<double>(frameCount_) * kFixedStep;  // no drift from repeated additions
    time_ += kFixedStep * timeScale_;
}

// Recomputes unscaled time by the formula Advance uses, so a restored clock continues with
// identical values.
void Clock::Restore(const State& s) {
    time_ = s.time;
    frameCount_ = s.frameCount;
    unscaledTime_ = static_cast<double>(frameCount_) * kFixedStep;
    SetTimeScale(s.timeScale);
}

float Time::deltaTime() { return World::Current().clock().deltaTime(); }
float Time::unscaledDeltaTime() { return World::Current().clock().unscaledDeltaTime(); }
double Time::time() { return World::Current().clock().time(); }
double Time::unscaledTime() { return World::Current().clock().unscaledTime(); }
float Time::timeScale() { return World::Current().clock().timeScale(); }
void Time::SetTimeScale(float scale) { World::Current().clock().SetTimeScale(scale); }
int64_t Time::frameCount() { return World::Current().clock().frameCount(); }

// xoroshiro128+ seeded through splitmix64: small, fast and the same everywhere.
void RandomGenerator::Seed(uint64_t seed) {
    // The seed is captured by reference, so the second call carries on from the first and the two
    // state words come from different inputs.
    auto splitmix = [&seed]() {
        uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    state_[0] = splitmix();
    state_[1] = splitmix();
}

uint64_t RandomGenerator::NextU64() {
    const uint64_t s0 = state_[0];
    uint64_t s1 = state_[1];
    // The output is taken from the old state, before the mixing below replaces it.
    const uint64_t result = s0 + s1;
    s1 ^= s0;
    state_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    state_[1] = (s1 << 37) | (s1 >> 27);
    return result;
}

int RandomGenerator::Range(int a, int b) {
    // Returns without drawing, so an empty range leaves the sequence where it was.
    if (b <= a) return a;
    // Widened before subtracting, since b - a can exceed an int: the full int range gives
    // 4294967295.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    // limit is a multiple of span, so the accepted values divide evenly among the remainders. For
    // a span of 3 it equals UINT64_MAX, and just that one value is drawn again.
    uint64_t r;
    do r = NextU64();
    while (r >= limit);
    return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float RandomGenerator::Value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1);
}

float RandomGenerator::Range(float a, float b) { return a + (b - a) * Value(); }

int Random::Range(int a, int b) { return World::Current().random().Range(a, b); }
float Random::Range(float a, float b) { return World::Current().random().Range(a, b); }
float Random::value() { return World::Current().random().Value(); }
void Random::InitState(uint64_t seed) { World::Current().random().Seed(seed); }

}  // namespace platform
