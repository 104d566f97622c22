#pragma once

#include <vector>

#include "engine/scene/SceneManager.h"

namespace game {

/// What a copy of the game scene prepared now in the background is made for: the level
/// indices it may be asked to play (not wrapped), and how it is prepared without the other
/// levels: they are left out of its build (and a last step takes out what the outline could
/// not name), so that the copy is quick to prepare and its switch has only the level played
/// to compose. No indices and no preparation: the copy keeps every level.
struct NextCopyPlan {
    std::vector<int> levelIndices;
    engine::ContentLibrary::LeaveOut leaveOut;
    engine::SceneManager::PreparationStep step;

    /// True when a copy made by this plan can play `levelIndex`.
    bool Holds(int levelIndex) const {
        if (levelIndices.empty()) return true;
        for (int index : levelIndices) {
            if (index == levelIndex) return true;
        }
        return false;
    }
    /// True when a copy made by this plan can play every level that `wanted` may be asked for.
    bool HoldsAllOf(const NextCopyPlan& wanted) const {
        if (levelIndices.empty()) return true;
        if (wanted.levelIndices.empty()) return false;
        for (int index : wanted.levelIndices) {
            if (!Holds(index)) return false;
        }
        return true;
    }
    /// The preparation to start the copy's load with.
    engine::SceneManager::Preparation Preparation() const { return {leaveOut, step}; }
};

}  // namespace game
