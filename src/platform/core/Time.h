// Game time: a fixed step of 1/60 s on the unscaled clock; the scaled clock advances by step x timeScale.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
public:
    static constexpr double kFixedStep = 1.0 / 60.0;  // seconds of the unscaled clock per frame step

    void Advance();  // one frame step
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }  // negative scales count as 0
    double time() const { return time_; }                                   // scaled seconds since the world began
    double unscaledTime() const { return unscaledTime_; }                   // unscaled seconds since the world began
    float deltaTime() const { return static_cast<float>(kFixedStep * timeScale_); }  // scaled step
    float unscaledDeltaTime() const { return static_cast<float>(kFixedStep); }
    int64_t frameCount() const { return frameCount_; }  // frame steps done

    // What the clock holds, to carry it over exactly (a replay starts where its match started). The unscaled
    // time follows from the frame count.
    struct State {
        double time = 0;
        int64_t frameCount = 0;
        float timeScale = 1;
    };
    State GetState() const { return {time_, frameCount_, timeScale_}; }
    void Restore(const State& s);

private:
    float timeScale_ = 1.0f;
    double time_ = 0;
    double unscaledTime_ = 0;
    int64_t frameCount_ = 0;
};

// Static access to the current world's clock, the way game code reads time.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int64_t frameCount();
};

}  // namespace platform
