#pragma once

#include <charconv>
#include <system_error>

namespace engine {

/// Reading numbers from text the way std::from_chars does, in both builds. The web build's
/// standard library (libc++ 13) has std::from_chars for integers only; for floating point
/// it gets ParseDouble's own reading, which keeps from_chars' rules: no leading space or '+',
/// decimal or exponent form, "inf" and "nan", the locale ignored, out of range reported.
class Numbers {
public:
    /// std::from_chars for a double where the library has it, else FromCharsFallback.
    static std::from_chars_result ParseDouble(const char* first, const char* last, double& out);
    /// The reading used where the library has no floating-point from_chars (compiled in every
    /// build, so that it is tested against the library's own where that exists).
    static std::from_chars_result FromCharsFallback(const char* first, const char* last, double& out);
};

}  // namespace engine
