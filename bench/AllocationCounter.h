#pragma once

#include <cstdint>

namespace bench {

/// Counts every call of the global operator new in this process (the benchmark binary
/// replaces it), so a benchmark can report allocations per iteration.
class AllocationCounter {
public:
    /// Allocations made since start-up.
    static std::uint64_t Total();
};

/// Allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : _start(AllocationCounter::Total()) {}
    /// Allocations since construction.
    std::uint64_t Count() const { return AllocationCounter::Total() - _start; }

private:
    std::uint64_t _start;
};

}  // namespace bench
