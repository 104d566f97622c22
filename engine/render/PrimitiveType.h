#pragma once

#include "engine/core/EnumNames.h"

namespace engine {

/// The built-in shapes a MeshRenderer can show without a mesh asset (see PrimitiveMesh).
enum class PrimitiveType {
    None,      ///< no built-in shape
    Box,       ///< 1 × 1 × 1 cube
    Sphere,    ///< radius 0.5
    Capsule,   ///< radius 0.5, 2 tall, along y
    Cylinder,  ///< radius 0.5, 2 tall, along y
    Plane,     ///< 10 × 10 in x and z, facing up
};

}  // namespace engine

LONGSHOT_ENUM_NAMES(engine::PrimitiveType, {engine::PrimitiveType::None, "None"},
                    {engine::PrimitiveType::Box, "Box"}, {engine::PrimitiveType::Sphere, "Sphere"},
                    {engine::PrimitiveType::Capsule, "Capsule"}, {engine::PrimitiveType::Cylinder, "Cylinder"},
                    {engine::PrimitiveType::Plane, "Plane"});
