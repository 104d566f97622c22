#pragma once

#include "engine/math/Vector.h"

namespace engine {

/// How a navigation mesh is built: the size of the agents it is made for and the grain of
/// the voxel grid the level geometry is sampled into. Lengths are in world units.
struct NavMeshBuildSettings {
    // --- The agents the mesh is made for ---------------------------------------------------
    /// Radius the mesh keeps clear of walls and obstacles, world units.
    float agentRadius = 0.5f;
    /// Headroom an agent needs to stand, world units.
    float agentHeight = 2.0f;
    /// Highest step an agent climbs, world units.
    float agentMaxClimb = 0.4f;
    /// Steepest ground an agent walks on, degrees from horizontal.
    float agentMaxSlope = 45.0f;

    // --- Voxel grid ------------------------------------------------------------------------
    /// Horizontal size of one voxel, world units; smaller is finer and slower to build.
    float cellSize = 0.2f;
    /// Vertical size of one voxel, world units. The mesh surface (and so an agent's feet)
    /// lies up to two of these above the true ground.
    float cellHeight = 0.05f;

    // --- Polygons --------------------------------------------------------------------------
    /// Walkable islands smaller than this many cells across are dropped.
    float minRegionSize = 4.0f;
    /// Regions smaller than this many cells across are merged into their neighbours.
    float mergeRegionSize = 20.0f;
    /// Longest polygon edge along a wall, world units (0: no limit).
    float maxEdgeLength = 12.0f;
    /// How far a simplified wall outline may stray from the voxels, in cells.
    float maxSimplificationError = 1.3f;
    /// Spacing of the height samples on each polygon, in cells (below 1: none).
    float detailSampleDistance = 6.0f;
    /// How far the height samples may stray from the voxels, in cell heights.
    float detailSampleMaxError = 1.0f;

    // --- Queries ---------------------------------------------------------------------------
    /// Half size of the box searched for the nearest mesh point when an agent is placed or
    /// given a destination, or a path is asked for, world units per axis.
    Vector3 searchExtents{1.0f, 2.0f, 1.0f};
};

}  // namespace engine
