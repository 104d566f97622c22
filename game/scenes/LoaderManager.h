#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "game/core/NextCopyPlan.h"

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

    // --- The copy loaded ------------------------------------------------------------------
    /// Says which levels the game scene's copy must hold (NextCopyPlan), asked when the load
    /// starts and again at the end of every frame until it switches. The loading screen runs
    /// before any level-run controller exists, so the level code sets this when its types are
    /// registered. Unset (nullptr, the default), the copy holds every level.
    using CopyPlanner = NextCopyPlan (*)(engine::World& world);
    static void SetCopyPlanner(CopyPlanner planner) { _planner = planner; }
    static CopyPlanner GetCopyPlanner() { return _planner; }

protected:
    void OnStart() override;

private:
    engine::Routine LoaderAnim();
    /// The planner's plan, or every level without one.
    NextCopyPlan Plan() { return _planner != nullptr ? _planner(GetWorld()) : NextCopyPlan{}; }

    static inline CopyPlanner _planner = nullptr;
};

}  // namespace game
