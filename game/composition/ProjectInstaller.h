#pragma once

#include <memory>

#include "engine/di/Installer.h"
#include "game/core/RootConfig.h"
#include "game/core/SoundConfig.h"

namespace game {

/// Fills the application-wide context (built once per run, kept across scene loads): the
/// level-run controller, the rifle owner and the game's two config assets.
class ProjectInstaller final : public engine::Installer {
    LONGSHOT_COMPONENT(ProjectInstaller)
public:
    /// Declares the application-wide bindings.
    void InstallBindings(engine::DiContainer& container) override;

    static void DescribeFields(engine::FieldSet<ProjectInstaller>& f) {
        f.Field("_rootConfig", &ProjectInstaller::_rootConfig).Field("_soundConfig", &ProjectInstaller::_soundConfig);
    }

private:
    std::shared_ptr<RootConfig> _rootConfig;
    std::shared_ptr<SoundConfig> _soundConfig;
};

}  // namespace game
