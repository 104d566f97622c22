#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {

/// One straight line in world space, drawn over a camera's view.
struct DebugLine {
    Vector3 from{0.0f};  ///< one end, world units
    Vector3 to{0.0f};    ///< the other end, world units
    Color color;         ///< its colour (alpha blends it over the view)
};

/// Lines a developer asks to see in the 3D view (collider outlines, a navigation mesh, paths):
/// filled by whoever shows them, drawn by the renderer over every camera that draws to the
/// screen (GlRenderer::SetDebugLines), after the scene's own geometry and effects, without a
/// depth test so that what lies inside a wall shows too. Filling keeps its storage, so a
/// steady picture allocates nothing from frame to frame.
class DebugLines {
public:
    /// Forgets every line (keeps the storage).
    void Clear() { _lines.clear(); }
    /// Adds the line from `from` to `to`.
    void Add(const Vector3& from, const Vector3& to, const Color& color) { _lines.push_back({from, to, color}); }
    /// Adds the twelve edges of a box given its eight corners, in the order of the bits of
    /// their index (bit 0: +x, bit 1: +y, bit 2: +z).
    void AddBox(const Vector3 (&corners)[8], const Color& color) {
        for (int i = 0; i < 8; ++i) {
            for (int bit = 1; bit < 8; bit <<= 1) {
                if ((i & bit) == 0) Add(corners[i], corners[i | bit], color);
            }
        }
    }
    /// The lines added since the last Clear, in order.
    const std::vector<DebugLine>& Lines() const { return _lines; }
    /// True when there is nothing to draw.
    bool Empty() const { return _lines.empty(); }

private:
    std::vector<DebugLine> _lines;
};

}  // namespace engine
