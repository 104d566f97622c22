#include "engine/render/MeshRendererRegistry.h"

#include "engine/render/MeshRenderer.h"

namespace engine {

MeshRendererRegistry::MeshRendererRegistry(World& world) : WorldModule(world) { _renderers.reserve(64); }

// Each renderer knows its slot, so that a scene of thousands registers and leaves in linear
// time: leaving moves the last renderer into the freed slot.
void MeshRendererRegistry::Register(MeshRenderer& renderer) {
    if (IsRegistered(renderer)) return;
    renderer._registrySlot = static_cast<int>(_renderers.size());
    _renderers.push_back(&renderer);
    if (renderer.IsStatic()) ++_staticVersion;
}

void MeshRendererRegistry::Unregister(MeshRenderer& renderer) {
    if (!IsRegistered(renderer)) return;
    const auto slot = static_cast<std::size_t>(renderer._registrySlot);
    _renderers[slot] = _renderers.back();
    _renderers[slot]->_registrySlot = renderer._registrySlot;
    _renderers.pop_back();
    renderer._registrySlot = -1;
    if (renderer.IsStatic()) ++_staticVersion;
}

bool MeshRendererRegistry::IsRegistered(const MeshRenderer& renderer) const {
    const int slot = renderer._registrySlot;
    return slot >= 0 && static_cast<std::size_t>(slot) < _renderers.size() &&
           _renderers[static_cast<std::size_t>(slot)] == &renderer;
}

}  // namespace engine
