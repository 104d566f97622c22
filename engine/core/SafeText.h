#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// Text from outside the program (a script's word, a command-line value, a file name) made
/// safe to put in a message for a terminal or a log.
class SafeText {
public:
    /// Bytes of the quoted text shown before it is cut short.
    static constexpr std::size_t DefaultShown = 64;

    /// `text` between single quotes: control characters (a NUL, an escape sequence's ESC,
    /// a carriage return, the C1 controls), bytes that are not UTF-8 and the quote's own
    /// backslash are shown as escapes (\n, \t, \x1b, \\); text longer than `shown` bytes is
    /// cut there and the quote ends with "..." and the whole length, e.g.
    /// 'aaaa...' (10485760 bytes). Printable UTF-8 is kept as it is.
    static std::string Quote(std::string_view text, std::size_t shown = DefaultShown);
    /// The same without the quotes and the length note: only the escaping, the cut and "...".
    static std::string Escape(std::string_view text, std::size_t shown = DefaultShown);
};

}  // namespace engine
