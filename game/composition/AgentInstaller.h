#pragma once

#include "engine/di/Installer.h"

namespace game {

/// Fills the small context of one agent (enemy or civilian figure): its own view,
/// animation-event listener, animator and state machine.
class AgentInstaller final : public engine::Installer {
    LONGSHOT_COMPONENT(AgentInstaller)
public:
    /// Declares the agent's bindings.
    void InstallBindings(engine::DiContainer& container) override;
};

}  // namespace game
