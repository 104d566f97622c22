#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

/// Bullet's heap. Bullet allocates and frees small blocks all through a step: broadphase
/// nodes as bodies move between its trees, a collision algorithm and its pair cache for each
/// new pair of compounds, the array of contact manifolds each compound pair gathers every
/// step, shapes and proxies as colliders come and go. Its allocations come here: a freed
/// block is kept by size and handed out again, so once a level has held the most it holds
/// at once, its play takes nothing from the system heap. Larger blocks (grown arrays, which
/// Bullet keeps) go straight to the system heap. Blocks kept are never given back while the
/// process runs, beyond a cap on what is kept; they serve the next level.
///
/// Built with the address sanitizer, a kept block is poisoned until it is handed out again, so
/// that the sanitizer still reports each use after free.
class PhysicsMemory {
public:
    /// Puts Bullet's allocations through this heap. Done before main (at static
    /// initialisation), so that no block Bullet frees was taken from elsewhere; calling it
    /// again does nothing. Nothing else may set Bullet's allocation functions.
    static void Install();

    // --- Counting (tests and benchmarks) -----------------------------------------------------
    /// Called on every block Bullet asks for, kept or new, on the calling thread; nullptr
    /// for none.
    static void SetAllocationHook(void (*hook)());
    /// Called on every block taken from the system heap for Bullet; nullptr for none.
    static void SetHeapAllocationHook(void (*hook)());
    /// Blocks taken from the system heap for Bullet since the process started.
    static std::uint64_t HeapAllocations();
    /// Bytes of freed blocks kept for reuse now.
    static std::size_t KeptBytes();
};

}  // namespace engine
