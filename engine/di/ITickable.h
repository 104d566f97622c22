#pragma once

namespace engine {

/// Role of a bound object that works every frame without being a component: its context's
/// container ticks it in the update step, after the components' OnUpdate. Only a binding
/// that lists this interface among the types it is bound as takes the role.
class ITickable {
public:
    virtual ~ITickable() = default;

    /// Does one frame's work; called by the container once per frame.
    virtual void Tick() = 0;
};

}  // namespace engine
