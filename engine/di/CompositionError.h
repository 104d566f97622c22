#pragma once

#include <stdexcept>

namespace engine {

/// Raised when the object graph cannot be put together: nothing bound for a requested type,
/// a component a binding takes from the hierarchy missing or present twice, a binding
/// without a provider, a circular request. Composing a scene lets it escape World::AwakeScene
/// so that whoever loads the scene can refuse it.
class CompositionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
