#include "game/agents/HealthBarsManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/di/Injector.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiRect.h"
#include "game/agents/AgentView.h"
#include "game/agents/EnemyHealthBarItem.h"
#include "game/core/LevelsManager.h"

namespace game {

HealthBarsManager* HealthBarsManager::_current = nullptr;

HealthBarsManager::~HealthBarsManager() {
    if (_current == this) _current = nullptr;
}

HealthBarsManager* HealthBarsManager::Current() { return _current; }

void HealthBarsManager::DescribeFields(engine::FieldSet<HealthBarsManager>& f) {
    f.Field("enemyHealthTemplate", &HealthBarsManager::enemyHealthTemplate)
        .Field("healthsParent", &HealthBarsManager::healthsParent);
}

void HealthBarsManager::Inject(engine::Injector& injector) { _levelsManager = &injector.Resolve<LevelsManager>(); }

void HealthBarsManager::OnCreate() { _current = this; }

// A manager that is gone must not be reached through Current (a scene without one would
// otherwise hand out the last scene's destroyed manager).
void HealthBarsManager::OnDestroy() {
    if (_current == this) _current = nullptr;
}

void HealthBarsManager::AddEnemy(AgentView& agentView) {
    if (!enemyHealthTemplate) return;
    engine::SceneObject& bar = GetWorld().Instantiate(*enemyHealthTemplate, healthsParent.Get());
    humanHealthBars.push_back(HumanHealthBar{engine::Ref<EnemyHealthBarItem>(bar.GetComponent<EnemyHealthBarItem>()),
                                             engine::Ref<AgentView>(&agentView)});
}

void HealthBarsManager::OnLateUpdate() {
    for (std::size_t i = 0; i < humanHealthBars.size();) {
        HumanHealthBar& entry = humanHealthBars[i];
        AgentView* enemy = entry.enemy.Get();
        EnemyHealthBarItem* bar = entry.enemyHealth.Get();
        if (enemy == nullptr || enemy->isDead || bar == nullptr) {
            if (bar != nullptr) GetWorld().Destroy(bar->Owner());
            // The next entry moves into this index and is handled next.
            humanHealthBars.erase(humanHealthBars.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (engine::Camera* camera = _levelsManager != nullptr ? _levelsManager->GetCamera() : nullptr) {
            const engine::Vector3 anchor =
                enemy->healthBarPosition ? enemy->healthBarPosition->Position() : enemy->GetTransform().Position();
            const engine::Vector3 screen = camera->WorldToScreenPoint(anchor);
            bar->GetTransform().SetPosition({screen.x, screen.y, 0.0f});
            // Interface elements are laid out by their rect: anchored at the screen's
            // bottom-left corner, the offset in layout units is the pixel position.
            if (auto* rect = bar->GetComponent<engine::UiRect>()) {
                const float scale = engine::UiRect::ScaleOf(bar->Owner());
                rect->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
                rect->SetAnchoredPosition(engine::Vector2(screen.x, screen.y) / (scale > 0.0f ? scale : 1.0f));
            }
        }
        bar->Owner().SetActive(enemy->currentHealth < enemy->startHealth);
        bar->SetBarProgress(static_cast<float>(enemy->currentHealth) / static_cast<float>(enemy->startHealth));
        ++i;
    }
}

}  // namespace game
