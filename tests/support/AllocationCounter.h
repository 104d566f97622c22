#pragma once

#include <cstdint>

// Counts every allocation the process makes through the global operator new, which the
// library behind this header replaces. Test binaries and the benchmarks that check the
// hot paths allocate nothing link it; the others keep the standard allocator.

namespace testsupport {

/// Allocations made since the process started.
std::uint64_t AllocationsSoFar();

/// Records one allocation made outside operator new (a library's own allocator hook).
void CountAllocation();

/// Marks the memory at `p` as used by code the optimiser cannot see into, so that an
/// allocation a test makes only to check the counter is not removed: at -O2 a matched
/// new/delete pair that nothing observes may be elided, and the counter would see nothing.
/// Defined out of line for that reason.
void Escape(const void* p);

/// The allocations made while it lives.
class AllocationCounter {
public:
    AllocationCounter() : _start(AllocationsSoFar()) {}
    /// Allocations since construction.
    std::uint64_t Count() const { return AllocationsSoFar() - _start; }

private:
    std::uint64_t _start;
};

}  // namespace testsupport
