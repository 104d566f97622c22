/*
 * Records an object's path in a ring buffer: each late update drops expired points, then may add
 * the current position. Enabling joins the render scene and starts an empty path.
 */
#include "engine/render/TrailRenderer.h"

#include <glm/geometric.hpp>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

void TrailRenderer::OnLateUpdate() {
    // Expiry runs before the emitting check, so a trail that stopped emitting still drains.
    const double now = GetWorld().GetClock().Time();
    // Points older than the trail's time fall off the tail.
    while (_count > 0 && now - PointAt(0).time > static_cast<double>(time)) {
        _first = (_first + 1) % MaxPoints;
        --_count;
    }
    if (!emitting) return;
    const Vector3 position = GetTransform().Position();
    // An empty path takes the position whatever the distance, so a resting object gets a new point
    // once its last one expires.
    if (_count > 0) {
        const Point& newest = PointAt(static_cast<int>(_count) - 1);
        if (glm::distance(newest.position, position) < minVertexDistance) return;
    }
    if (_count == MaxPoints) {
        _first = (_first + 1) % MaxPoints;
        --_count;
    }
    // With _first 5 and 64 points, dropping the oldest leaves _first 6 and 63 points, and the new
    // one lands in slot 5.
    _points[(_first + _count) % MaxPoints] = Point{position, now};
    ++_count;
}

void TrailRenderer::OnEnable() {
    _membership.Join(GetWorld().GetModule<RenderScene>(), *this);
    Clear();
}

void TrailRenderer::OnDisable() { _membership.Leave(); }

void TrailRenderer::DescribeFields(FieldSet<TrailRenderer>& f) {
    f.Optional("time", &TrailRenderer::time)
        .Optional("startWidth", &TrailRenderer::startWidth)
        .Optional("endWidth", &TrailRenderer::endWidth)
        .Optional("startColor", &TrailRenderer::startColor)
        .Optional("endColor", &TrailRenderer::endColor)
        .Optional("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Optional("emitting", &TrailRenderer::emitting)
        .Optional("additive", &TrailRenderer::additive);
}

}  // namespace engine
