#pragma once

namespace game {

/// How a level of the level list stands against the player's progress.
enum class ELevelStanding {
    Locked,   ///< not reached yet
    Won,      ///< won before: playing it again is a replay
    Current,  ///< the level the progress has reached, not won yet in this loop
};

/// The level list's arithmetic over the progress index (the saved level index, which grows
/// by one with every new win and is never wrapped) and the authored levels, taken in loops.
class LevelProgress {
public:
    LevelProgress() = delete;

    /// How the authored level `level` (0 to `levelCount` − 1) stands when the progress index
    /// is `progressIndex`.
    static ELevelStanding Standing(int level, int progressIndex, int levelCount);
    /// The level index that plays the authored level `level`: the progress index for the
    /// current level, for a won one the index it was last won at (the latest loop that
    /// reached it), -1 for a locked one.
    static int IndexToPlay(int level, int progressIndex, int levelCount);
};

}  // namespace game
