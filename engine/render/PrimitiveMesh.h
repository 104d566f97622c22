#pragma once

#include <memory>

#include "engine/math/Vector.h"
#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveType.h"

namespace engine {

/// Generators for the built-in shapes. Every shape is centred on the origin with y up, has
/// unit normals pointing outwards, uvs from 0 to 1 and the winding described on Mesh.
/// Round shapes are made of `segments` slices around the y axis; their texture wraps once
/// around them, with a seam of doubled vertices at +z.
///
/// Written here rather than taken from a library: the shapes are few and small, and they
/// must follow our frame, winding and texture layout exactly.
class PrimitiveMesh {
public:
    PrimitiveMesh() = delete;

    /// Fewest slices around a round shape.
    static constexpr int MinSegments = 3;
    /// Slices around the round shapes that Get returns.
    static constexpr int DefaultSegments = 24;

    // --- Shared shapes ----------------------------------------------------------------------
    /// The shape of `type` at its default size (see PrimitiveType), made once and shared by
    /// every caller; nullptr for PrimitiveType::None. Safe to call from any thread.
    static const std::shared_ptr<const Mesh>& Get(PrimitiveType type);

    // --- Generators (each throws std::invalid_argument on sizes that are not positive and
    // finite, or fewer than MinSegments segments) -----------------------------------------------
    /// A box of `size` world units: 6 faces of 4 vertices, each face textured 0..1.
    static Mesh Box(const Vector3& size = Vector3(1.0f));
    /// A sphere of `radius`, `segments` slices around y and segments / 2 (at least 2) bands
    /// from pole to pole.
    static Mesh Sphere(float radius = 0.5f, int segments = DefaultSegments);
    /// A capsule along y: a cylinder capped with two half spheres of `radius`. `height` is
    /// the full height, caps included (at least 2 × radius; less is raised to that).
    static Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = DefaultSegments);
    /// A closed cylinder along y of `radius` and full `height`, with flat caps.
    static Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = DefaultSegments);
    /// A flat plane in x (size.x) and z (size.y) facing +y, of `divisions` × `divisions` quads.
    static Mesh Plane(const Vector2& size = Vector2(10.0f), int divisions = 10);
};

}  // namespace engine
