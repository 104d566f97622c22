#pragma once

#include <cstddef>

#include <glm/mat4x4.hpp>

#include "engine/render/GlProgram.h"

namespace engine {

class DebugLines;

/// Draws DebugLines with OpenGL: one program (position and colour), one stream buffer, one
/// draw call for all of them. Made on first use, so a renderer that never shows lines pays
/// nothing. Needs the renderer's GL context current.
class GlDebugLines {
public:
    GlDebugLines() = default;
    ~GlDebugLines();
    GlDebugLines(const GlDebugLines&) = delete;
    GlDebugLines& operator=(const GlDebugLines&) = delete;

    /// Draws `lines` into the bound framebuffer through `viewProjection`, blended, without
    /// depth test, on an OpenGL ES (`es`) or desktop context. Leaves blending, depth test,
    /// the program and the vertex array as it found them off (the renderer's defaults).
    /// Returns the number of draw calls made (0 or 1).
    int Draw(const DebugLines& lines, const glm::mat4& viewProjection, bool es);

private:
    void Init(bool es);

    GlProgram _program;
    int _viewProjection = -1;
    unsigned _vao = 0;
    unsigned _vbo = 0;
    std::size_t _capacity = 0;  // bytes in _vbo
};

}  // namespace engine
