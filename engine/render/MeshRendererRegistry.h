#pragma once

#include <vector>

#include "engine/core/WorldModule.h"

namespace engine {

class MeshRenderer;

/// The world's list of mesh renderers to draw: every MeshRenderer that is enabled on an
/// active object, in the order they were enabled. A renderer walks it each frame instead
/// of searching the scenes.
class MeshRendererRegistry : public WorldModule {
public:
    explicit MeshRendererRegistry(World& world);

    /// The renderers to draw, in the order they were enabled.
    const std::vector<MeshRenderer*>& Renderers() const { return _renderers; }
    /// Goes up whenever the set of static renderers, or the mesh, primitive or material of
    /// one of them, changes: renderers that batch static geometry rebuild when it moves.
    unsigned StaticVersion() const { return _staticVersion; }
    /// Counts a change to static geometry that the registry cannot see by itself.
    void NoteStaticChange() { ++_staticVersion; }

private:
    friend class MeshRenderer;
    void Register(MeshRenderer& renderer);
    void Unregister(MeshRenderer& renderer);
    bool IsRegistered(const MeshRenderer& renderer) const;

    std::vector<MeshRenderer*> _renderers;
    unsigned _staticVersion = 0;
};

}  // namespace engine
