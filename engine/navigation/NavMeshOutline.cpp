// The installed mesh's polygons as lines, for a developer's view of where figures can walk.
#include <DetourNavMesh.h>

#include "engine/navigation/NavigationInternal.h"
#include "engine/navigation/NavigationWorld.h"

namespace engine {

// Walks the tiles, their ground polygons and each polygon's corners, and returns one segment per
// polygon side, or an empty list while no mesh is installed. A side shared by two ground polygons
// comes out twice, once from each.
std::vector<std::pair<Vector3, Vector3>> NavigationWorld::MeshEdges() const {
    std::vector<std::pair<Vector3, Vector3>> edges;
    const dtNavMesh* mesh = _engine->mesh.get();
    if (mesh == nullptr) return edges;
    for (int t = 0; t < mesh->getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh->getTile(t);
        if (tile == nullptr || tile->header == nullptr) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* a = &tile->verts[poly.verts[v] * 3];
                // The modulo closes the outline: with four corners, v = 3 pairs corner 3 with
                // corner 0.
                const float* b = &tile->verts[poly.verts[(v + 1) % poly.vertCount] * 3];
                edges.emplace_back(Vector3{a[0], a[1], a[2]}, Vector3{b[0], b[1], b[2]});
            }
        }
    }
    return edges;
}

}  // namespace engine
