#include "engine/di/Context.h"

#include "engine/di/Installer.h"

namespace engine {

void Context::RunInstallers(DiContainer& container) const {
    const auto& components = Owner().Components();
    // Index loop: an installer may add components.
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (auto* installer = dynamic_cast<Installer*>(components[i].get())) installer->InstallBindings(container);
    }
}

}  // namespace engine
