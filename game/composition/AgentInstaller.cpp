/*
 * Declares how one agent's parts reach each other: view, listener and animator are looked up in
 * the agent's hierarchy, while the controller is bound by type.
 */
#include "game/composition/AgentInstaller.h"

#include "engine/animation/Animator.h"
#include "engine/di/DiContainer.h"
#include "engine/di/IDisposable.h"
#include "engine/di/IInitializable.h"
#include "game/agents/AgentAnimEventsListener.h"
#include "game/agents/AgentController.h"
#include "game/agents/AgentView.h"
#include "game/core/IAgentView.h"

namespace game {

void AgentInstaller::InstallBindings(engine::DiContainer& container) {
    container.Bind<IAgentView>().FromFirstComponentInHierarchy<AgentView>();
    // The concrete view is offered to the listener alone; other classes in this context depend on
    // IAgentView, which leads to the same component.
    container.Bind<AgentView>().FromFirstComponentInHierarchy().WhenInjectedInto<AgentAnimEventsListener>();
    container.Bind<AgentAnimEventsListener>().FromFirstComponentInHierarchy();
    // Bound to its roles only: nothing but the container reaches the state machine.
    container.Bind<engine::IInitializable, engine::IDisposable>().To<AgentController>();
    container.Bind<engine::Animator>().FromFirstComponentInHierarchy();
}

}  // namespace game
