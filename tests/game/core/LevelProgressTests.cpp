#include "game/core/LevelProgress.h"

#include <gtest/gtest.h>

namespace {

using game::ELevelStanding;
using game::LevelProgress;

struct Row {
    int level, progress;         // authored level (from 0), progress index
    int index;                   // the index that plays it, -1 when locked
    ELevelStanding standing;
};

// Ten levels in loops: the progress index grows by one per new win and is never wrapped.
TEST(LevelProgress, MapsEachLevelToTheIndexItWasLastReachedAt) {
    const Row rows[] = {
        {0, 0, 0, ELevelStanding::Current},  {1, 0, -1, ELevelStanding::Locked},
        {9, 0, -1, ELevelStanding::Locked},  {0, 3, 0, ELevelStanding::Won},
        {2, 3, 2, ELevelStanding::Won},      {3, 3, 3, ELevelStanding::Current},
        {4, 3, -1, ELevelStanding::Locked},  {9, 9, 9, ELevelStanding::Current},
        {0, 10, 10, ELevelStanding::Current}, {9, 10, 9, ELevelStanding::Won},
        // The second loop at its fourth level: the first three were won in this loop, the
        // rest in the first.
        {1, 13, 11, ELevelStanding::Won},    {3, 13, 13, ELevelStanding::Current},
        {5, 13, 5, ELevelStanding::Won},     {9, 23, 19, ELevelStanding::Won},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "level " << row.level << " at progress " << row.progress);
        EXPECT_EQ(LevelProgress::IndexToPlay(row.level, row.progress, 10), row.index);
        EXPECT_EQ(LevelProgress::Standing(row.level, row.progress, 10), row.standing);
        if (row.index >= 0) {
            EXPECT_EQ(row.index % 10, row.level) << "the index must select that level";
            EXPECT_LE(row.index, row.progress) << "never beyond the progress";
        }
    }
}

TEST(LevelProgress, OutOfRangeLevelsAndCountsAreLocked) {
    EXPECT_EQ(LevelProgress::IndexToPlay(10, 30, 10), -1);
    EXPECT_EQ(LevelProgress::IndexToPlay(-1, 30, 10), -1);
    EXPECT_EQ(LevelProgress::IndexToPlay(0, 5, 0), -1);
    EXPECT_EQ(LevelProgress::IndexToPlay(0, -1, 10), -1);
    EXPECT_EQ(LevelProgress::Standing(1, 5, 2), ELevelStanding::Current);  // two authored levels
    EXPECT_EQ(LevelProgress::IndexToPlay(0, 5, 2), 4);
}

}  // namespace
