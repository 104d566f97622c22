#pragma once

// Small pieces shared by the game-core, sound and HUD tests: setting editor fields the way
// the content loader does, an installer whose bindings a test writes in place, a level-run
// controller stand-in, and stepping the world by seconds.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/support/FieldSetter.h"
#include "game/support/StubGameController.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/di/DiContainer.h"
#include "engine/di/Installer.h"
#include "game/core/IGameController.h"

namespace gametest {


/// An installer whose bindings the test writes in place.
class TestInstaller final : public engine::Installer {
    LONGSHOT_COMPONENT(TestInstaller)
public:
    void InstallBindings(engine::DiContainer& container) override {
        if (install) install(container);
    }
    std::function<void(engine::DiContainer&)> install;
};


/// Runs frames of `frame` seconds until `seconds` have passed.
inline void StepSeconds(engine::World& world, float seconds, float frame = 0.1f) {
    const int frames = static_cast<int>(seconds / frame + 0.5f);
    world.StepFrames(frames, frame);
}

}  // namespace gametest
