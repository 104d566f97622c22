#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace game {

/// The loading screen's one component: loads the game scene (build index 1) in the
/// background from its first frame and shows the load's progress in a fill bar. The
/// engine switches to the game scene as soon as it has loaded.
class LoaderManager : public engine::Component {
    LONGSHOT_COMPONENT(LoaderManager)

public:
    /// Build index of the scene the loading screen loads: the game scene, whatever the
    /// saved progress (the level is chosen inside it).
    static constexpr int GameSceneBuildIndex = 1;

    // --- Editor fields --------------------------------------------------------------------
    /// Progress bar (optional): its fill amount, 0 to 1, follows the load.
    engine::Ref<engine::Image> fillBar;

    /// Declares the editor fields.
    static void DescribeFields(engine::FieldSet<LoaderManager>& f);

protected:
    void OnStart() override;

private:
    engine::Routine LoaderAnim();
};

}  // namespace game
