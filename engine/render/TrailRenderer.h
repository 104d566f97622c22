#pragma once

#include <array>
#include <cstddef>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/RenderScene.h"

namespace engine {

/// A streak behind a moving object (a bullet's tracer): the path its object took over the
/// last `time` seconds, drawn as a ribbon that faces the camera, from startWidth and
/// startColor at the object to endWidth and endColor at the tail. The path is recorded
/// after each frame's updates, on scaled time (time scale 0 freezes it), in fixed storage.
class TrailRenderer final : public Component {
    LONGSHOT_COMPONENT(TrailRenderer)
public:
    /// Most points the path keeps; older ones are dropped first.
    static constexpr int MaxPoints = 64;

    /// One recorded point of the path.
    struct Point {
        Vector3 position{0.0f};  ///< world units
        double time = 0.0;       ///< scaled seconds when it was recorded
    };

    TrailRenderer() = default;

    // --- Path -------------------------------------------------------------------------------
    /// Forgets the path (after a teleport, say).
    void Clear() { _count = 0; }
    /// Number of recorded points.
    int PointCount() const { return static_cast<int>(_count); }
    /// Recorded point `i`, 0 being the oldest.
    const Point& PointAt(int i) const { return _points[(_first + static_cast<std::size_t>(i)) % MaxPoints]; }

    // --- Editor fields ----------------------------------------------------------------------
    /// How long a point stays on the path, seconds.
    float time = 0.15f;
    /// Width at the object and at the tail, world units.
    float startWidth = 0.04f;
    float endWidth = 0.0f;
    /// Colour at the object and at the tail.
    Color startColor{1.0f, 0.9f, 0.6f, 1.0f};
    Color endColor{1.0f, 0.6f, 0.2f, 0.0f};
    /// Least distance the object moves before a new point is recorded, world units.
    float minVertexDistance = 0.1f;
    /// Whether new points are recorded (off: the path drains away).
    bool emitting = true;
    /// Light adds up instead of covering.
    bool additive = true;

    /// time, startWidth, endWidth, startColor, endColor, minVertexDistance, emitting,
    /// additive (all optional).
    static void DescribeFields(FieldSet<TrailRenderer>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    std::array<Point, MaxPoints> _points{};
    std::size_t _first = 0;
    std::size_t _count = 0;
    RenderSceneMembership<TrailRenderer> _membership;
};

}  // namespace engine
