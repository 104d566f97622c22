#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/di/IInjectable.h"

namespace game {

class AgentView;
class EnemyHealthBarItem;
class LevelsManager;

/// The enemies' health bars on the HUD: one per enemy that registers, moved every frame to
/// the screen position of its enemy's anchor, shown once the enemy is hurt, filled with the
/// share of health left, and removed for good in the frame after the enemy dies. Bars sit
/// under `healthsParent`, in a screen-space overlay where world units are pixels.
class HealthBarsManager : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(HealthBarsManager)
public:
    /// One live bar and the enemy it follows.
    struct HumanHealthBar {
        engine::Ref<EnemyHealthBarItem> enemyHealth;  ///< the bar
        engine::Ref<AgentView> enemy;                 ///< its enemy
    };

    ~HealthBarsManager() override;

    /// The scene's manager, or nullptr when none is alive.
    static HealthBarsManager* Current();

    /// Gives `agentView` a bar: a copy of the bar template under healthsParent.
    void AddEnemy(AgentView& agentView);

    /// The live bars, in registration order.
    const std::vector<HumanHealthBar>& Bars() const { return humanHealthBars; }

    /// Takes the level selection (its camera) from the container.
    void Inject(engine::Injector& injector) override;

    static void DescribeFields(engine::FieldSet<HealthBarsManager>& f);

protected:
    void OnCreate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    static HealthBarsManager* _current;

    std::shared_ptr<engine::Template> enemyHealthTemplate;
    engine::Ref<engine::Transform> healthsParent;
    std::vector<HumanHealthBar> humanHealthBars;
    LevelsManager* _levelsManager = nullptr;
};

}  // namespace game
