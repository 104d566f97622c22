#pragma once

namespace engine {
class DebugLines;
class World;
}  // namespace engine

namespace game {
class DeveloperView;
}  // namespace game

namespace app {

/// What the developer overlay can show of the world in the 3D view.
struct WorldLayers {
    bool colliders = false;   ///< every enabled collider's outline (boxes as boxes, others their bounds)
    bool navigation = false;  ///< the navigation mesh's polygons and each figure's route to its destination
    bool support = false;     ///< each destruction kit's support graph: a line from each resting piece to each of its supporters
    bool Any() const { return colliders || navigation || support; }
};

/// Fills `lines` with the layers asked for, from the active scene as it stands.
void CollectWorldLines(engine::World& world, const game::DeveloperView& view, const WorldLayers& layers,
                       engine::DebugLines& lines);

}  // namespace app
