#pragma once

#include <string>

namespace tools {

/// One thing wrong with the authored content, located as precisely as the content allows.
struct ContentProblem {
    /// How much the problem matters.
    enum class Severity {
        Error,    ///< the game cannot use the content as it stands
        Pending,  ///< a place kept for a piece that has not been authored yet
    };

    Severity severity = Severity::Error;
    std::string file;        ///< path under the content folder, '/' separators
    std::string objectPath;  ///< object path inside the file, empty for the file as a whole
    std::string component;   ///< component or asset class, empty when none applies
    std::string field;       ///< editor field, empty when none applies
    std::string message;     ///< what is wrong, in an author's words

    /// "file: object path: component.field: message", with "-" for a part that does not apply.
    std::string ToString() const;
};

}  // namespace tools
