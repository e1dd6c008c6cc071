// The shared generator's range rules and its repeatability.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Random.h"

namespace {

// Draws many values from seeded generators and checks the range rules and repeatability. Integer
// ranges leave out the upper bound, float ranges may touch both, and equal seeds must give equal
// sequences.
TEST(Random, IntegerRangesIncludeTheLowerAndExcludeTheUpperBound) {
    platform::RandomGenerator rng(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(rng.Range(0, 4));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(rng.Range(2, 3), 2);
}

TEST(Random, AnEmptyOrReversedIntegerRangeReturnsTheLowerBound) {
    platform::RandomGenerator rng(7);
    EXPECT_EQ(rng.Range(5, 5), 5);
    EXPECT_EQ(rng.Range(5, 2), 5);
    EXPECT_EQ(rng.Range(-3, -3), -3);
}

TEST(Random, FloatRangesStayWithinBothBounds) {
    platform::RandomGenerator rng(11);
    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const float v = rng.Range(0.8f, 1.2f);
        ASSERT_GE(v, 0.8f);
        ASSERT_LE(v, 1.2f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // With even draws over a width of 0.4, about 250 of the 100000 fall within 0.001 of each end.
    EXPECT_LT(lo, 0.801f);
    EXPECT_GT(hi, 1.199f);
    EXPECT_EQ(rng.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
    platform::RandomGenerator a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        const int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        // Two seeds may agree on single draws, so one difference among the 50 is enough.
        differs |= x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
}

}  // namespace
