// The one shared, seedable random generator. The same seed gives the same draws on every machine.
#pragma once

#include <cstdint>

namespace platform {

class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    int Range(int a, int b);        // from a included to b excluded; a when b <= a
    float Range(float a, float b);  // from a to b, both included; works with b < a too
    float Value();                  // 0 to 1, both included

    // The whole state, to carry the sequence over exactly (a replay starts where its match started).
    struct State {
        uint64_t words[2];
    };
    State GetState() const { return {{state_[0], state_[1]}}; }
    void SetState(const State& s) {
        state_[0] = s.words[0];
        state_[1] = s.words[1];
    }

private:
    uint64_t state_[2]{};
};

// Static access to the current world's generator.
struct Random {
    static int Range(int a, int b);        // [a, b); a when b <= a
    static float Range(float a, float b);  // [a, b]
    static float value();                  // [0, 1]
    static void InitState(uint64_t seed);
};

}  // namespace platform
