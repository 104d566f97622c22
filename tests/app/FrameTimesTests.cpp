/*
 * Feeds short lists of frame times to `app::FrameTimes` and checks the count, the median, the
 * worst time and the level of that worst frame. It then checks that reading the median does not
 * disturb frames added later.
 */
#include "app/FrameTimes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FramesCase {
    const char* name;
    std::vector<std::pair<double, int>> frames;  // seconds, level
    double median;
    double worst;
    int worstLevel;
};

TEST(AppFrameTimes, MedianWorstAndTheLevelOfTheWorst) {
    // The even case sorts to 0.001, 0.002, 0.003, 0.004, so its median is (0.002 + 0.003) / 2 =
    // 0.0025.
    const FramesCase cases[] = {
        {"no frames", {}, 0.0, 0.0, 0},
        {"one frame", {{0.004, 3}}, 0.004, 0.004, 3},
        {"odd count: the middle one", {{0.003, 1}, {0.001, 1}, {0.120, 2}, {0.002, 2}, {0.002, 3}}, 0.002, 0.120, 2},
        {"even count: between the middle two", {{0.001, 1}, {0.004, 1}, {0.003, 2}, {0.002, 2}}, 0.0025, 0.004, 1},
        {"a tie for the worst keeps the first level it fell in", {{0.005, 4}, {0.001, 5}, {0.005, 6}}, 0.005, 0.005, 4},
    };
    for (const FramesCase& c : cases) {
        SCOPED_TRACE(c.name);
        app::FrameTimes times;
        for (const auto& [seconds, level] : c.frames) times.Add(seconds, level);
        EXPECT_EQ(times.Count(), c.frames.size());
        EXPECT_DOUBLE_EQ(times.MedianSeconds(), c.median);
        EXPECT_DOUBLE_EQ(times.WorstSeconds(), c.worst);
        EXPECT_EQ(times.WorstLevel(), c.worstLevel);
    }
}

TEST(AppFrameTimes, TheMedianLeavesTheRecordAsItWas) {
    app::FrameTimes times;
    for (double s : {0.009, 0.001, 0.005}) times.Add(s, 1);
    EXPECT_DOUBLE_EQ(times.MedianSeconds(), 0.005);
    // Two shorter frames make the sorted list 0.0001, 0.0002, 0.001, 0.005, 0.009, whose middle is
    // 0.001.
    times.Add(0.0001, 2);
    times.Add(0.0002, 2);
    EXPECT_DOUBLE_EQ(times.MedianSeconds(), 0.001) << "frames added after a median still count in order";
}

}  // namespace
