// Slerp against the trigonometric formula it replaced, over near, far and opposite rotations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>

#include "platform/core/Math.h"

namespace {

using platform::Quaternion;

// The textbook slerp with acos and sin, as the engine computed it before.
Quaternion TrigonometricSlerp(Quaternion a, Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float c = Quaternion::Dot(a, b);
    // A quaternion and its negative are the same rotation. Flipping b when the dot product is
    // negative makes the blend take the shorter way round.
    if (c < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    // Near 1 the angle's sine approaches 0 and the divisions below lose precision. The limit is an
    // angle of about 0.032 radians, where a normalized straight blend is close enough.
    if (c > 0.9995f)
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .Normalized();
    const float theta = std::acos(c);
    // Here c lies between 0 and 0.9995, so the sine is never 0. For an angle of 60 degrees and t
    // 0.5 both weights are 0.5 / 0.866, about 0.577.
    const float sa = std::sin((1 - t) * theta) / std::sin(theta);
    const float sb = std::sin(t * theta) / std::sin(theta);
    return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}

// Largest difference in one component. It is sensitive to sign, so q and -q count as far apart.
float Gap(Quaternion p, Quaternion q) {
    return std::max({std::fabs(p.x - q.x), std::fabs(p.y - q.y), std::fabs(p.z - q.z), std::fabs(p.w - q.w)});
}

struct SpreadCase {
    const char* name;
    float spread;  // how far the second rotation strays from the first; large means anywhere
};
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class SlerpTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SlerpTest, MatchesTheTrigonometricFormula) {
    std::mt19937 rng(11);
    std::normal_distribution<float> n;
    std::uniform_real_distribution<float> u(0, 1);
    float worst = 0;
    for (int i = 0; i < 20000; ++i) {
        // Four normal draws scaled to unit length favour no direction.
        const Quaternion a = Quaternion{n(rng), n(rng), n(rng), n(rng)}.Normalized();
        const float s = GetParam().spread;
        Quaternion b = Quaternion{a.x + s * n(rng), a.y + s * n(rng), a.z + s * n(rng), a.w + s * n(rng)}.Normalized();
        if (i % 2) b = {-b.x, -b.y, -b.z, -b.w};  // the same rotation from the other hemisphere
        // Index 0 of each 50 is even and 1 is odd, so t 1 is always tried with a flipped b.
        const float t = i % 50 == 0 ? 0.0f : i % 50 == 1 ? 1.0f : u(rng);
        worst = std::max(worst, Gap(Quaternion::Slerp(a, b, t), TrigonometricSlerp(a, b, t)));
    }
    EXPECT_LT(worst, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Spreads, SlerpTest,
                         ::testing::Values(SpreadCase{"Near", 0.01f}, SpreadCase{"Apart", 0.3f},
                                           SpreadCase{"Anywhere", 100.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SlerpEndsTest, EndsAtEitherRotationAndClampsT) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-80, 170, 5);
    EXPECT_LT(Gap(Quaternion::Slerp(a, b, 0), a), 1e-6f);
    EXPECT_LT(Gap(Quaternion::Slerp(a, b, -2), a), 1e-6f);
    const Quaternion end = Quaternion::Slerp(a, b, 3);
    // The result may be -b, the same rotation, so only the size of the dot product counts.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(end, b)), 1.0f, 1e-6f);
}

}  // namespace
