#pragma once

#include <memory>

#include "engine/core/Template.h"
#include "engine/di/Installer.h"

namespace game {

/// Fills the context of the level scene, rebuilt with every load: the rifle and the chosen
/// level's camera first, then the level selector, the player's body and health, the enemy
/// bullets, the HUD, the result windows and the sound player.
class SceneInstaller final : public engine::Installer {
    LONGSHOT_COMPONENT(SceneInstaller)
public:
    /// Declares the scene bindings (InstallGun first).
    void InstallBindings(engine::DiContainer& container) override;

    static void DescribeFields(engine::FieldSet<SceneInstaller>& f) {
        f.Field("_bulletTemplate", &SceneInstaller::_bulletTemplate);
    }

private:
    /// The rifle from the scene and the camera of the chosen level.
    void InstallGun(engine::DiContainer& container);

    /// The enemy bullet: a template whose root carries a BulletView.
    std::shared_ptr<engine::Template> _bulletTemplate;
};

}  // namespace game
