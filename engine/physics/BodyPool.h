#pragma once

// Private to engine/physics, like PhysicsInternal.h (which it serves): it names Bullet types.

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace engine::detail {

/// Storage for the simulation's Bullet bodies, side by side in large blocks.
///
/// Bullet walks every collision object of its world several times per step (kinematic state,
/// boxes, islands, activation), static ones included. Bodies allocated one by one among the
/// scene objects, components and shapes made with them sit pages apart, and those walks then
/// miss the caches on every body; bodies made in a row here sit in a row in memory. A slot
/// given back is handed out again before a new one; once every body is back the pool starts
/// over from its first slot, so a level loaded after another is laid out in order again.
/// Making and releasing a body allocates nothing once the pool has grown to the world's size.
class BodyPool {
public:
    /// Gives a body back to its pool.
    struct Release {
        BodyPool* pool = nullptr;
        void operator()(btRigidBody* body) const { pool->Free(body); }
    };
    /// A body made by the pool, given back when the handle goes.
    using Handle = std::unique_ptr<btRigidBody, Release>;

    BodyPool() = default;
    ~BodyPool();
    BodyPool(const BodyPool&) = delete;
    BodyPool& operator=(const BodyPool&) = delete;

    /// A new body built from `info`, in the next free slot.
    Handle Make(const btRigidBody::btRigidBodyConstructionInfo& info);
    /// Bodies made and not yet given back.
    std::size_t LiveCount() const { return _live; }
    /// Slots in the pool, used or not.
    std::size_t Capacity() const { return _blocks.size() * BlockBodies; }

    /// Bodies per block.
    static constexpr std::size_t BlockBodies = 512;

private:
    struct alignas(alignof(btRigidBody) > 16 ? alignof(btRigidBody) : 16) Slot {
        std::byte bytes[sizeof(btRigidBody)];
    };
    void Free(btRigidBody* body);

    std::vector<std::unique_ptr<Slot[]>> _blocks;
    std::vector<Slot*> _free;       ///< slots given back, the last one handed out first
    std::size_t _nextBlock = 0;     ///< block of the next never-used slot
    std::size_t _nextInBlock = 0;   ///< index of that slot in its block
    std::size_t _live = 0;
};

}  // namespace engine::detail
