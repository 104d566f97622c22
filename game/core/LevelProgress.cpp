#include "game/core/LevelProgress.h"

namespace game {

int LevelProgress::IndexToPlay(int level, int progressIndex, int levelCount) {
    if (levelCount <= 0 || level < 0 || level >= levelCount || progressIndex < 0) return -1;
    // Steps back from the progress to the latest index that selects `level`.
    const int back = ((progressIndex - level) % levelCount + levelCount) % levelCount;
    const int index = progressIndex - back;
    return index >= 0 ? index : -1;
}

ELevelStanding LevelProgress::Standing(int level, int progressIndex, int levelCount) {
    const int index = IndexToPlay(level, progressIndex, levelCount);
    if (index < 0) return ELevelStanding::Locked;
    return index == progressIndex ? ELevelStanding::Current : ELevelStanding::Won;
}

}  // namespace game
