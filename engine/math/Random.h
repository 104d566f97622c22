#pragma once

// The game's own generator and mappings rather than <random>: the standard engines are
// portable but the standard distributions are not (each library maps bits to numbers its
// own way), and a seeded run must replay the same on every compiler and phone.

#include <cstdint>

#include "engine/math/Vector.h"

namespace engine {

/// A seedable source of uniform random numbers that gives the same sequence for the same
/// seed on every compiler, standard library and CPU.
///
/// Bits come from xoshiro256** seeded through splitmix64; every mapping to floats, integers
/// and rotations is done here with exactly rounded operations only (integer arithmetic,
/// products by powers of two, explicit fused multiply-adds, square roots), so nothing depends
/// on how a compiler contracts expressions or how a maths library computes sines.
///
/// The game draws from Shared() on the main thread; a Random of its own suits code that must
/// not disturb the shared sequence (tools, tests).
class Random {
public:
    /// Seed of a Random nobody has seeded, so unseeded runs repeat too.
    static constexpr std::uint64_t DefaultSeed = 0;

    /// A generator seeded with DefaultSeed.
    Random() { Seed(DefaultSeed); }
    /// A generator seeded with `seed`.
    explicit Random(std::uint64_t seed) { Seed(seed); }

    /// The process-wide generator the game draws from.
    static Random& Shared();

    // --- Seeding -----------------------------------------------------------------------
    /// Restarts the sequence: the same seed always gives the same draws after it.
    void Seed(std::uint64_t seed);

    // --- Draws -------------------------------------------------------------------------
    /// A float in [0, 1], both ends included, in steps of 2^-24.
    float Value();

    /// A float in [min, max], both ends included; the ends may come in either order.
    float Range(float min, float max);

    /// An integer in [min, maxExclusive), each equally likely; min when maxExclusive <= min.
    int Range(int min, int maxExclusive);

    /// A rotation drawn uniformly from all rotations (unit length).
    Quaternion Rotation();

private:
    /// The next 64 bits of the xoshiro256** sequence.
    std::uint64_t NextBits();
    /// An integer in [0, bound), without modulo bias; bound > 0.
    std::uint64_t Below(std::uint64_t bound);

    std::uint64_t _state[4] = {};
};

}  // namespace engine
