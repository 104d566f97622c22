/*
 * Answers ownership from the current save manager's live record, read afresh on each call.
 */
#include "game/progression/SavedWeapons.h"

#include <algorithm>
#include <vector>

#include "game/progression/SaveManager.h"

namespace game::SavedWeapons {

bool IsOwned(EWeapon weapon) {
    const SaveManager* save = SaveManager::Current();
    // Without a save manager, every weapon counts as not owned.
    if (save == nullptr) return false;
    const std::vector<EWeapon>& owned = save->GetSaveData().unlockedWeapons;
    return std::find(owned.begin(), owned.end(), weapon) != owned.end();
}

}  // namespace game::SavedWeapons
