// Frame times of a window session as a histogram: frames per second and percentiles for `--timing` and the
// window benchmark, in constant memory and without allocating per frame however long the session runs.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace torvane_window {

class FrameTimes {
public:
    static constexpr double kBucketMs = 0.05;  // resolution of the percentiles
    static constexpr int kBuckets = 4000;      // 0 to 200 ms; longer frames count in the last bucket

    void Add(double seconds) {
        const double ms = std::max(0.0, seconds * 1000.0);
        const int bucket = std::min(kBuckets - 1, static_cast<int>(ms / kBucketMs));
        ++counts_[static_cast<size_t>(bucket)];
        ++frames_;
        totalSeconds_ += seconds;
    }

    int64_t frames() const { return frames_; }
    double totalSeconds() const { return totalSeconds_; }
    double FramesPerSecond() const { return totalSeconds_ > 0 ? static_cast<double>(frames_) / totalSeconds_ : 0; }

    // The frame time in milliseconds that `fraction` (0.5, 0.95) of the frames do not exceed, to the bucket's
    // upper edge; 0 without frames.
    double PercentileMs(double fraction) const {
        if (frames_ == 0) return 0;
        const auto wanted = static_cast<int64_t>(fraction * static_cast<double>(frames_) + 0.999999);
        int64_t seen = 0;
        for (int b = 0; b < kBuckets; ++b) {
            seen += counts_[static_cast<size_t>(b)];
            if (seen >= wanted) return (b + 1) * kBucketMs;
        }
        return kBuckets * kBucketMs;
    }

    // "N frames in S s = F frames per second, frame time 50th percentile A ms, 95th B ms"
    std::string Summary() const {
        char line[200];
        std::snprintf(
            line, sizeof line,
            "%lld frames in %.2f s = %.1f frames per second, frame time 50th percentile %.2f ms, 95th %.2f ms",
            static_cast<long long>(frames_), totalSeconds_, FramesPerSecond(), PercentileMs(0.5), PercentileMs(0.95));
        return line;
    }

private:
    std::array<int64_t, kBuckets> counts_{};
    int64_t frames_ = 0;
    double totalSeconds_ = 0;
};

}  // namespace torvane_window
