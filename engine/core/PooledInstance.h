#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace engine {

namespace detail {
struct InstancePoolState;
}

/// Marks an instance made by an InstancePool and takes it back to its pool when it is
/// released: at the end of the frame's after-update step of the frame it is released in (or of
/// the first frame its release time has come, scaled time), it is deactivated and kept for the
/// next InstancePool::Take. Until then it stays in play, as an object handed to World::Destroy
/// does until the end of its frame. An instance whose pool is gone is destroyed instead.
class PooledInstance final : public Component {
    LONGSHOT_COMPONENT(PooledInstance)
public:
    /// True once released and not yet taken again.
    bool IsReleased() const { return _released || _hasDeadline; }

protected:
    void OnLateUpdate() override;

private:
    friend class InstancePool;

    void ReturnToPool();

    std::weak_ptr<detail::InstancePoolState> _pool;
    bool _released = false;     // back at the end of this frame's after-update step
    bool _hasDeadline = false;  // back once the scaled clock reaches _deadline
    bool _inPool = false;       // deactivated and waiting in its pool
    double _deadline = 0.0;
};

}  // namespace engine
