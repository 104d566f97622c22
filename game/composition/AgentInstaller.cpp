#include "game/composition/AgentInstaller.h"

#include "engine/animation/Animator.h"
#include "engine/di/DiContainer.h"

namespace game {

void AgentInstaller::InstallBindings(engine::DiContainer& container) {
    // The agent's view (as IAgentView, and as AgentView for its animation-event listener),
    // that listener and the AgentController join here with the agent classes.
    container.Bind<engine::Animator>().FromFirstComponentInHierarchy();
}

}  // namespace game
