/*
 * Builds a GL program from two shader bodies and owns its handle. The constructor puts the same
 * preamble before both bodies, compiles each, links them and throws with the driver's log if a
 * step fails. A handle of 0 means nothing is owned, which moves and the destructor rely on. Each
 * of these calls needs the GL context current.
 */
#include "engine/render/GlProgram.h"

#include "engine/gl/Gl.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL counts the terminating null in the length, so 1 means an empty log.
    if (length <= 1) return "(no log)";
    std::vector<char> log(static_cast<std::size_t>(length));
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    return std::string(log.data());
}

// The caller owns the returned shader. On failure the log is read before the shader is deleted,
// since it goes with it.
GLuint Compile(const std::string& name, GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        const std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error("the " + name + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader does not compile: " + log);
    }
    return shader;
}

}  // namespace

std::string GlProgram::Preamble(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

GlProgram::GlProgram(std::string name, std::string_view vertex, std::string_view fragment, bool es)
    : _name(std::move(name)) {
    const std::string preamble = Preamble(es);
    const GLuint vs = Compile(_name, GL_VERTEX_SHADER, preamble + std::string(vertex));
    GLuint fs = 0;
    try {
        fs = Compile(_name, GL_FRAGMENT_SHADER, preamble + std::string(fragment));
    } catch (...) {
        // Without this a failing fragment shader would leak the vertex shader.
        glDeleteShader(vs);
        throw;
    }
    _handle = glCreateProgram();
    glAttachShader(_handle, vs);
    glAttachShader(_handle, fs);
    glLinkProgram(_handle);
    // Still attached, the shaders are only marked here; GL frees them with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_handle, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        const std::string log = InfoLog(_handle, true);
        // The destructor does not run when a constructor throws, so the program is deleted here.
        glDeleteProgram(_handle);
        _handle = 0;
        throw std::runtime_error("the " + _name + " shaders do not link: " + log);
    }
}

GlProgram::~GlProgram() {
    if (_handle != 0) glDeleteProgram(_handle);
}

GlProgram::GlProgram(GlProgram&& other) noexcept : _name(std::move(other._name)), _handle(other._handle) {
    other._handle = 0;
}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    // A self-move would otherwise delete the program it is meant to keep.
    if (this != &other) {
        if (_handle != 0) glDeleteProgram(_handle);
        _name = std::move(other._name);
        _handle = other._handle;
        other._handle = 0;
    }
    return *this;
}

int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(_handle, name); }

void GlProgram::Use() const { glUseProgram(_handle); }

}  // namespace engine
