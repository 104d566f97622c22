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
