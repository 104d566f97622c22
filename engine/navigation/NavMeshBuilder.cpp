// Recast's pipeline from triangles to a Detour mesh: voxelise the ground and the obstacles,
// drop what an agent cannot stand on, carve the obstacles' volumes, keep the agents' radius
// clear of every edge, then trace regions into polygons with a height detail mesh.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/navigation/NavMeshBuildInput.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavigationInternal.h"

namespace engine::detail {

namespace {

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Polygons of the walkable area carry this flag; the query filter lets it through.
constexpr unsigned short WalkableFlag = 1;

BuiltNavMesh Failed(std::string why) {
    BuiltNavMesh out;
    out.error = std::move(why);
    return out;
}

}  // namespace

namespace {

using HeightfieldPtr = std::unique_ptr<rcHeightfield, HeightfieldDeleter>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, CompactDeleter>;

/// The polygons traced from the regions, with their height detail.
struct Polygons {
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> poly;
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail;
};

/// Recast's settings in voxels, from the agent's and the mesh's settings in world units, over
/// the bounds of the input (with room above the highest ground for an agent to stand in).
rcConfig ConfigFor(const NavMeshBuildInput& input, const NavMeshBuildSettings& s) {
    const float* verts = ToDetour(input.vertices.front());
    const int nverts = static_cast<int>(input.vertices.size());
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    cfg.minRegionArea = static_cast<int>(s.minRegionSize * s.minRegionSize);
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionSize * s.mergeRegionSize);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // Room above the highest ground for an agent to stand in.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

/// Voxelises the ground, then the obstacles, and drops the spans an agent cannot stand on;
/// the reason on failure, empty on success.
std::string Voxelise(rcContext& ctx, const rcConfig& cfg, const NavMeshBuildInput& input, HeightfieldPtr& solid) {
    const float* verts = ToDetour(input.vertices.front());
    const int nverts = static_cast<int>(input.vertices.size());
    solid.reset(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        return "could not make the voxel grid";
    }

    // Ground first (its steep faces stay unwalkable), then obstacles, which are solid but
    // never ground.
    const int walkableCount = static_cast<int>(input.walkableTriangles.size() / 3);
    std::vector<unsigned char> areas(static_cast<std::size_t>(walkableCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, input.walkableTriangles.data(), walkableCount,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, input.walkableTriangles.data(), areas.data(), walkableCount, *solid,
                              cfg.walkableClimb)) {
        return "could not voxelise the ground";
    }
    const int obstacleCount = static_cast<int>(input.obstacleTriangles.size() / 3);
    if (obstacleCount > 0) {
        areas.assign(static_cast<std::size_t>(obstacleCount), RC_NULL_AREA);
        if (!rcRasterizeTriangles(&ctx, verts, nverts, input.obstacleTriangles.data(), areas.data(), obstacleCount,
                                  *solid, cfg.walkableClimb)) {
            return "could not voxelise the obstacles";
        }
    }

    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    return {};
}

/// Carves the obstacles' volumes out of the compacted grid, keeps the agents' radius clear and
/// splits what is left into regions; the reason on failure, empty on success.
std::string CarveRegions(rcContext& ctx, const rcConfig& cfg, const NavMeshBuildInput& input,
                         const NavMeshBuildSettings& s, rcCompactHeightfield& chf) {
    // An obstacle's faces alone leave its inside hollow, and a hollow as tall as an agent
    // would read as ground; carving the whole volume (down to a step below it) closes it.
    // Carving before the erosion keeps the agents' radius clear around obstacles too.
    for (const NavMeshBuildInput::Obstacle& obstacle : input.obstacles) {
        rcMarkConvexPolyArea(&ctx, ToDetour(obstacle.outline.front()), static_cast<int>(obstacle.outline.size()),
                             obstacle.minY - s.agentMaxClimb, obstacle.maxY, RC_NULL_AREA, chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, chf)) return "could not keep the radius clear";
    if (!rcBuildDistanceField(&ctx, chf)) return "could not build the distance field";
    if (!rcBuildRegions(&ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return "could not build regions";
    return {};
}

/// Traces the regions' contours into polygons with a height detail mesh; the reason on
/// failure, empty on success.
std::string TracePolygons(rcContext& ctx, const rcConfig& cfg, rcCompactHeightfield& chf, Polygons& out) {
    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return "could not trace contours";
    }
    out.poly.reset(rcAllocPolyMesh());
    if (!out.poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *out.poly)) return "could not build polygons";
    out.detail.reset(rcAllocPolyMeshDetail());
    if (!out.detail ||
        !rcBuildPolyMeshDetail(&ctx, *out.poly, chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *out.detail)) {
        return "could not build the height detail";
    }
    return {};
}

/// Packs the polygons into a Detour mesh (and a copy of its tile data when asked).
BuiltNavMesh Pack(const Polygons& polygons, const rcConfig& cfg, const NavMeshBuildSettings& s, bool keepTileData) {
    const rcPolyMesh& poly = *polygons.poly;
    const rcPolyMeshDetail& detailMesh = *polygons.detail;
    std::vector<unsigned short> flags(static_cast<std::size_t>(poly.npolys), 0);
    for (int i = 0; i < poly.npolys; ++i) {
        if (poly.areas[i] != RC_NULL_AREA) flags[static_cast<std::size_t>(i)] = WalkableFlag;
    }

    dtNavMeshCreateParams params{};
    params.verts = poly.verts;
    params.vertCount = poly.nverts;
    params.polys = poly.polys;
    params.polyAreas = poly.areas;
    params.polyFlags = flags.data();
    params.polyCount = poly.npolys;
    params.nvp = poly.nvp;
    params.detailMeshes = detailMesh.meshes;
    params.detailVerts = detailMesh.verts;
    params.detailVertsCount = detailMesh.nverts;
    params.detailTris = detailMesh.tris;
    params.detailTriCount = detailMesh.ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    std::copy(poly.bmin, poly.bmin + 3, params.bmin);
    std::copy(poly.bmax, poly.bmax + 3, params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return Failed("could not pack the mesh");
    std::vector<unsigned char> kept;
    if (keepTileData) kept.assign(data, data + dataSize);
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh) {
        dtFree(data);
        return Failed("out of memory");
    }
    // The mesh takes the data over and frees it.
    if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Failed("could not load the mesh");
    }
    BuiltNavMesh out;
    out.mesh = std::move(mesh);
    out.polygonCount = poly.npolys;
    out.tileData = std::move(kept);
    return out;
}

}  // namespace

BuiltNavMesh BuildNavMesh(const NavMeshBuildInput& input, const NavMeshBuildSettings& s, bool keepTileData) {
    if (input.Empty()) return {};
    rcContext ctx(false);
    const rcConfig cfg = ConfigFor(input, s);

    HeightfieldPtr solid;
    if (std::string error = Voxelise(ctx, cfg, input, solid); !error.empty()) return Failed(std::move(error));
    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return Failed("could not compact the voxel grid");
    }
    solid.reset();
    if (std::string error = CarveRegions(ctx, cfg, input, s, *chf); !error.empty()) return Failed(std::move(error));

    Polygons polygons;
    if (std::string error = TracePolygons(ctx, cfg, *chf, polygons); !error.empty()) return Failed(std::move(error));
    if (polygons.poly->npolys == 0) return {};  // nothing an agent can stand on
    return Pack(polygons, cfg, s, keepTileData);
}

BuiltNavMesh LoadNavMeshTile(const std::vector<unsigned char>& tile, int polygonCount) {
    if (tile.empty()) return Failed("the baked mesh is empty");
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (data == nullptr) return Failed("out of memory");
    std::copy(tile.begin(), tile.end(), data);
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh) {
        dtFree(data);
        return Failed("out of memory");
    }
    if (dtStatusFailed(mesh->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        return Failed("Detour refused the baked mesh");
    }
    BuiltNavMesh out;
    out.mesh = std::move(mesh);
    out.polygonCount = polygonCount;
    return out;
}

}  // namespace engine::detail
