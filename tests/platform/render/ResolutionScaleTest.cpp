// The scene's resolution controller against a simulated device whose frame time grows with the pixels drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/ResolutionScale.h"

namespace {

// A device that shows a frame at the display's next refresh (60 Hz) after `fullCost` seconds of work at
// scale 1, the work growing with the pixels (the square of the scale). Returns the scale after `frames`.
float Settle(platform::ResolutionScale& rs, double fullCost, int frames, int* changes = nullptr) {
    for (int i = 0; i < frames; ++i) {
        const double work = fullCost * rs.scale() * rs.scale();
        const double shown = std::ceil(work * 60.0 - 1e-9) / 60.0;  // vsync: a whole number of refreshes
        if (rs.AddFrame(std::max(shown, 1 / 60.0)) && changes) ++*changes;
    }
    return rs.scale();
}

TEST(ResolutionScale, AFastDeviceKeepsTheFullResolution) {
    platform::ResolutionScale rs;
    EXPECT_EQ(Settle(rs, 0.010, 2000), 1.0f);
}

TEST(ResolutionScale, ASlowDeviceStepsDownUntilFramesKeepTheRateAndStaysThere) {
    struct Case {
        double fullCost;  // seconds a frame takes at the full resolution
        float atMost;     // the scale that keeps 60 Hz: sqrt(1/60 / cost)
    };
    for (const Case c : {Case{0.025, 0.8165f}, Case{0.040, 0.6455f}}) {
        platform::ResolutionScale rs;
        Settle(rs, c.fullCost, 600);
        int changes = 0;
        const float settled = Settle(rs, c.fullCost, 6000, &changes);
        EXPECT_LE(settled, c.atMost) << c.fullCost;
        EXPECT_GT(settled, c.atMost * 0.8f) << c.fullCost << ": not lower than it needs";
        // A failed step up is not retried at once: at most a try now and then over 100 s.
        EXPECT_LE(changes, 6) << c.fullCost;
    }
}

TEST(ResolutionScale, TooSlowEvenAtTheFloorStopsThereAndALongFrameIsNoTrend) {
    platform::ResolutionScale rs;
    EXPECT_EQ(Settle(rs, 0.5, 600), 0.5f);

    platform::ResolutionScale once;
    for (int i = 0; i < 200; ++i) once.AddFrame(i == 50 ? 0.4 : 1 / 60.0);
    EXPECT_EQ(once.scale(), 1.0f);
}

TEST(ResolutionScale, ComesBackUpWhenTheLoadGoes) {
    platform::ResolutionScale rs;
    Settle(rs, 0.040, 600);
    ASSERT_LT(rs.scale(), 0.7f);
    EXPECT_EQ(Settle(rs, 0.005, 20000), 1.0f);
}

}  // namespace
