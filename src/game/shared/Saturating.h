// Coins, prices, health and power stop at the limits of int32 instead of wrapping around, so that a save with
// huge numbers (edited, or earned over a very long time) stays playable and never turns rich into poor.
#pragma once

#include <cstdint>
#include <limits>

namespace Torvane {

constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
    int32_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    return sum;
}

constexpr int32_t SaturatingSubtract(int32_t a, int32_t b) {
    int32_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    return difference;
}

}  // namespace Torvane
