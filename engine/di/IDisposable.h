#pragma once

namespace engine {

/// Role of a bound object that must let go of things (subscriptions, say) when its context
/// is torn down: when its scene unloads, or when the object carrying its object context is
/// destroyed. Application-wide objects are never disposed. Only a binding that lists this
/// interface among the types it is bound as takes the role.
class IDisposable {
public:
    virtual ~IDisposable() = default;

    /// Releases what the object holds on to; called once by its container.
    virtual void Dispose() = 0;
};

}  // namespace engine
