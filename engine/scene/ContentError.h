#pragma once

#include <stdexcept>
#include <string>

namespace engine {

/// Authored content that cannot be used: a missing or malformed file, an unknown type or
/// field, a wrong value, a dangling reference. The message names the file and, where it
/// applies, the object path, the component and the field.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
