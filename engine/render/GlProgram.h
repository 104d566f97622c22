#pragma once

#include <string>
#include <string_view>

namespace engine {

/// One linked GLSL program of the OpenGL renderer. Shader bodies are written once, in the
/// common ground of GLSL 3.30 core and GLSL ES 3.00, and get their version line (and, on
/// ES, default precisions) when they are compiled, so the same sources serve the desktop
/// and phones. Needs a current GL context; handles are GL names kept as plain integers so
/// that no GL header leaks from here.
class GlProgram {
public:
    /// An empty program (Handle 0).
    GlProgram() = default;
    /// Compiles and links `vertex` and `fragment` bodies for an ES (`es`) or desktop
    /// context, with `defines` (lines such as "#define LIT 1\n") after the version line.
    /// Throws std::runtime_error with the driver's log, naming `name`, on failure.
    GlProgram(std::string name, std::string_view vertex, std::string_view fragment, bool es,
              std::string_view defines = {});
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// The version line and precisions put in front of every shader body.
    static std::string Preamble(bool es);

    /// The GL program name.
    unsigned Handle() const { return _handle; }
    /// Location of a uniform (-1 when the program has none of that name).
    int Uniform(const char* name) const;
    /// Makes the program current.
    void Use() const;

private:
    std::string _name;
    unsigned _handle = 0;
};

}  // namespace engine
