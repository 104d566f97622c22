#include "engine/render/MeshRendererRegistry.h"

#include <algorithm>

#include "engine/render/MeshRenderer.h"

namespace engine {

MeshRendererRegistry::MeshRendererRegistry(World& world) : WorldModule(world) { _renderers.reserve(64); }

void MeshRendererRegistry::Register(MeshRenderer& renderer) {
    if (std::find(_renderers.begin(), _renderers.end(), &renderer) == _renderers.end()) {
        _renderers.push_back(&renderer);
        if (renderer.IsStatic()) ++_staticVersion;
    }
}

void MeshRendererRegistry::Unregister(MeshRenderer& renderer) {
    auto it = std::find(_renderers.begin(), _renderers.end(), &renderer);
    if (it != _renderers.end()) {
        _renderers.erase(it);
        if (renderer.IsStatic()) ++_staticVersion;
    }
}

}  // namespace engine
