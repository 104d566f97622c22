#pragma once

#include "engine/di/Installer.h"

namespace game {

/// Fills the context of the level scene, rebuilt with every load: the rifle and the chosen
/// level's camera first, then the level selector, the HUD, the result windows and the sound
/// player.
class SceneInstaller final : public engine::Installer {
    LONGSHOT_COMPONENT(SceneInstaller)
public:
    /// Declares the scene bindings (InstallGun first).
    void InstallBindings(engine::DiContainer& container) override;

    // The editor field _bulletTemplate (the enemy bullet) joins with the bullets.

private:
    /// The rifle from the scene and the camera of the chosen level.
    void InstallGun(engine::DiContainer& container);
};

}  // namespace game
