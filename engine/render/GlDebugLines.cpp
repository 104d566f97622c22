/*
 * Draws a DebugLines list as one batch of GL_LINES over whatever framebuffer is bound. The GL
 * objects are created by the first Draw that has lines, so an empty list costs no GL work. Each
 * Draw flattens the lines into two coloured vertices apiece, uploads them to a buffer that only
 * grows, and draws them blended without a depth test.
 */
#include "engine/render/GlDebugLines.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/gl/Gl.h"
#include "engine/render/DebugLines.h"

namespace engine {

namespace {

constexpr const char* LineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* LineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Seven packed floats, 28 bytes; the attribute offsets in Init depend on this order.
struct LineVertexData {
    float x, y, z;
    float r, g, b, a;
};

}  // namespace

// The names are nonzero only after Init, and deleting them needs a current GL context.
GlDebugLines::~GlDebugLines() {
    if (_vbo != 0) glDeleteBuffers(1, &_vbo);
    if (_vao != 0) glDeleteVertexArrays(1, &_vao);
}

void GlDebugLines::Init(bool es) {
    _program = GlProgram("debug lines", LineVertex, LineFragment, es);
    _viewProjection = _program.Uniform("uViewProjection");
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    // The buffer must be bound before the attribute pointers are set, because the vertex array
    // records the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertexData), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertexData),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

int GlDebugLines::Draw(const DebugLines& lines, const glm::mat4& viewProjection, bool es) {
    if (lines.Empty()) return 0;
    if (_vao == 0) Init(es);
    // Developer-only drawing: a scratch list per draw is simpler than a persistent one and
    // costs nothing in a player's frame, where no lines are ever given.
    std::vector<LineVertexData> vertices;
    vertices.reserve(lines.Lines().size() * 2);
    for (const DebugLine& line : lines.Lines()) {
        const Color& c = line.color;
        vertices.push_back({line.from.x, line.from.y, line.from.z, c.r, c.g, c.b, c.a});
        vertices.push_back({line.to.x, line.to.y, line.to.z, c.r, c.g, c.b, c.a});
    }
    const std::size_t bytes = vertices.size() * sizeof(LineVertexData);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // Storage is reallocated only when the lines outgrow it: 100 lines take 200 × 28 = 5600 bytes,
    // and a later, shorter list overwrites the front of that.
    if (bytes > _capacity) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices.data(), GL_STREAM_DRAW);
        _capacity = bytes;
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    }
    _program.Use();
    glUniformMatrix4fv(_viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor of one so that an opaque target stays opaque: a line at
    // alpha 0.5 over 1 gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_vao);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Blending is switched off again, but depth testing and culling stay off, so later drawing
    // that relies on them has to enable them itself.
    glDisable(GL_BLEND);
    glUseProgram(0);
    return 1;
}

}  // namespace engine
