#pragma once

#include "engine/math/Vector.h"

namespace engine {

/// An axis-aligned rectangle in screen pixels (origin bottom left, y up). It contains the
/// points from `min` up to but not including `max`, so two rectangles sharing an edge never
/// both contain a point on it; a rectangle of zero or negative size contains nothing.
struct PixelRect {
    Vector2 min{0.0f};  ///< bottom-left corner, pixels
    Vector2 max{0.0f};  ///< top-right corner, pixels

    /// A rectangle from its bottom-left corner and its size, in pixels.
    static constexpr PixelRect FromCornerAndSize(const Vector2& corner, const Vector2& size) {
        return {corner, corner + size};
    }

    /// Width in pixels (negative for a rectangle turned inside out by its layout).
    constexpr float Width() const { return max.x - min.x; }
    /// Height in pixels.
    constexpr float Height() const { return max.y - min.y; }
    /// Width and height in pixels.
    constexpr Vector2 Size() const { return max - min; }
    /// The middle point, in pixels.
    constexpr Vector2 Center() const { return (min + max) * 0.5f; }
    /// True when the screen point (pixels) lies inside.
    constexpr bool Contains(const Vector2& point) const {
        return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
    }

    friend constexpr bool operator==(const PixelRect& a, const PixelRect& b) { return a.min == b.min && a.max == b.max; }
};

}  // namespace engine
