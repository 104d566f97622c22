#pragma once

#include <vector>

#include "engine/scene/SceneManager.h"

namespace game {

/// What a copy of the game scene prepared now in the background is made for: the level
/// indices it may be asked to play (not wrapped), and the preparation step that takes every
/// other level out of it while it is prepared, so that the switch to it has only the level
/// played to compose. No indices and no step: the copy keeps every level.
struct NextCopyPlan {
    std::vector<int> levelIndices;
    engine::SceneManager::PreparationStep step;

    /// True when a copy made by this plan can play `levelIndex`.
    bool Holds(int levelIndex) const {
        if (levelIndices.empty()) return true;
        for (int index : levelIndices) {
            if (index == levelIndex) return true;
        }
        return false;
    }
};

}  // namespace game
