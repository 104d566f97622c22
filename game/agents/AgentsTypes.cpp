/*
 * Registers each component type of the agents with the component registry, from the agent's view
 * to the bullets, health bars and kill camera.
 */
#include "game/agents/AgentsTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/agents/AgentAnimEventsListener.h"
#include "game/agents/AgentView.h"
#include "game/agents/BulletLifetime.h"
#include "game/agents/BulletView.h"
#include "game/agents/BulletsManager.h"
#include "game/agents/EnemyHealthBarItem.h"
#include "game/agents/HealthBarsManager.h"
#include "game/agents/KillCam.h"
#include "game/agents/RigidbodyHolder.h"

namespace game {

// A new agents' component that content files are to name needs its own Register line here, along
// with its header above.
void RegisterAgentsTypes() {
    engine::ComponentRegistry::Register<AgentView>();
    engine::ComponentRegistry::Register<AgentAnimEventsListener>();
    engine::ComponentRegistry::Register<RigidbodyHolder>();
    engine::ComponentRegistry::Register<BulletsManager>();
    engine::ComponentRegistry::Register<BulletView>();
    engine::ComponentRegistry::Register<BulletLifetime>();
    engine::ComponentRegistry::Register<HealthBarsManager>();
    engine::ComponentRegistry::Register<EnemyHealthBarItem>();
    engine::ComponentRegistry::Register<KillCam>();
}

}  // namespace game
