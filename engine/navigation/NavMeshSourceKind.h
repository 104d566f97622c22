#pragma once

#include "engine/core/EnumNames.h"

namespace engine {

/// What a piece of level geometry means to the navigation mesh.
enum class NavMeshSourceKind {
    Walkable,  ///< its upward-facing surfaces (the top of a box) are ground agents walk on
    Obstacle,  ///< its volume is carved out of the mesh, with the agents' radius around it
};

}  // namespace engine

LONGSHOT_ENUM_NAMES(engine::NavMeshSourceKind, {engine::NavMeshSourceKind::Walkable, "Walkable"},
                    {engine::NavMeshSourceKind::Obstacle, "Obstacle"});
