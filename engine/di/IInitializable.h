#pragma once

namespace engine {

/// Role of a bound object that starts once its whole context is in place: its container
/// calls Initialize after every object of the context has been injected and, for scene and
/// object contexts, after every component of the scene has run its creation step. Only a
/// binding that lists this interface among the types it is bound as takes the role.
class IInitializable {
public:
    virtual ~IInitializable() = default;

    /// Starts the object; called once by its container.
    virtual void Initialize() = 0;
};

}  // namespace engine
