// The frame graph's figures: the median and the worst of the frames kept, and the oldest
// frames dropping out of the ring.
#include "app/developer/PhaseTimes.h"

#include <gtest/gtest.h>

namespace {

TEST(PhaseTimesTest, MedianAndWorstAreOfTheTotalsAndEachPhaseHasItsOwnMedian) {
    app::PhaseTimes times;
    EXPECT_EQ(times.MedianSeconds(), 0.0);
    EXPECT_EQ(times.WorstSeconds(), 0.0);
    times.Add({0.004, 0.010, 0.002});  // 16 ms
    times.Add({0.001, 0.002, 0.001});  // 4 ms
    times.Add({0.020, 0.010, 0.000});  // 30 ms
    EXPECT_NEAR(times.MedianSeconds(), 0.016, 1e-12);
    EXPECT_NEAR(times.WorstSeconds(), 0.030, 1e-12);
    EXPECT_NEAR(times.MedianOf(0), 0.004, 1e-12);
    EXPECT_NEAR(times.MedianOf(1), 0.010, 1e-12);
    EXPECT_NEAR(times.MedianOf(2), 0.001, 1e-12);
    times.Add({0.002, 0.002, 0.002});  // 6 ms: an even count takes the mean of the middle two
    EXPECT_NEAR(times.MedianSeconds(), 0.011, 1e-12);
}

TEST(PhaseTimesTest, TheRingKeepsTheLastFramesOnlyOldestFirst) {
    app::PhaseTimes times;
    times.Add({1.0, 0.0, 0.0});  // a long frame that must leave
    for (std::size_t i = 0; i < app::PhaseTimes::Capacity; ++i) times.Add({0.001 * double(i + 1), 0.0, 0.0});
    ASSERT_EQ(times.Count(), app::PhaseTimes::Capacity);
    EXPECT_NEAR(times.At(0).step, 0.001, 1e-12);
    EXPECT_NEAR(times.At(times.Count() - 1).step, 0.001 * double(app::PhaseTimes::Capacity), 1e-12);
    EXPECT_NEAR(times.WorstSeconds(), 0.001 * double(app::PhaseTimes::Capacity), 1e-12) << "the 1 s frame is gone";
}

}  // namespace
