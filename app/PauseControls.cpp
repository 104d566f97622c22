#include "app/PauseControls.h"

#include "engine/core/World.h"
#include "game/scenes/LoaderManager.h"
#include "game/ui/UINavigation.h"
#include "game/ui/UIPause.h"

namespace app {

bool PauseControls::PauseForAbsence(engine::World& world) {
    if (!world.HasActiveScene() || world.ActiveScene().BuildIndex() != game::LoaderManager::GameSceneBuildIndex) return false;
    game::UIPause* pause = game::UIPause::Current();
    if (pause == nullptr) return false;
    if (pause->IsOpen()) return true;
    // The result windows lead on only through their own buttons; a victory's count goes on.
    if (const game::UINavigation* navigation = game::UINavigation::Current();
        navigation != nullptr && (navigation->IsVictoryShown() || navigation->IsDefeatShown())) {
        return false;
    }
    return pause->Open();
}

}  // namespace app
