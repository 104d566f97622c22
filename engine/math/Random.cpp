#include "engine/math/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::uint64_t RotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Random& Random::Shared() {
    static Random shared;
    return shared;
}

void Random::Seed(std::uint64_t seed) {
    // splitmix64 spreads any seed (0 included) over the whole state; xoshiro needs a state
    // that is not all zero, which splitmix64 cannot produce from four consecutive outputs.
    std::uint64_t s = seed;
    for (std::uint64_t& word : _state) word = SplitMix64(s);
}

std::uint64_t Random::NextBits() {
    const std::uint64_t result = RotateLeft(_state[1] * 5, 7) * 9;
    const std::uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = RotateLeft(_state[3], 45);
    return result;
}

std::uint64_t Random::Below(std::uint64_t bound) {
    // Multiply-and-shift on the top 32 bits, rejecting the few low products that would make
    // some results more likely than others. Bounds here never exceed 2^32.
    const std::uint64_t threshold = (std::uint64_t{1} << 32) % bound;
    for (;;) {
        const std::uint64_t product = (NextBits() >> 32) * bound;
        if ((product & 0xFFFFFFFFull) >= threshold) return product >> 32;
    }
}

float Random::Value() {
    // 2^24 + 1 equally likely steps k * 2^-24: exact in a float, and both ends reachable.
    constexpr std::uint64_t steps = (std::uint64_t{1} << 24) + 1;
    return static_cast<float>(Below(steps)) * 0x1p-24f;
}

float Random::Range(float min, float max) {
    // In double, so even the widest float range cannot overflow; fma pins the rounding.
    const double t = static_cast<double>(Value());
    const double span = static_cast<double>(max) - static_cast<double>(min);
    const float result = static_cast<float>(std::fma(span, t, static_cast<double>(min)));
    return std::clamp(result, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(Below(span)));
}

Quaternion Random::Rotation() {
    // Marsaglia's method for a uniform point on the unit 4-sphere (a uniform unit quaternion
    // is a uniform rotation): two points uniform in the unit disc, the second scaled so the
    // four coordinates have unit length. It needs no sine or cosine, whose last bits differ
    // between maths libraries. The discs are sampled on an integer grid so that the
    // accept/reject tests are exact.
    constexpr std::int64_t radius = std::int64_t{1} << 26;
    constexpr std::int64_t radiusSquared = radius * radius;
    auto coordinate = [this] {
        return static_cast<std::int64_t>(Below(2 * radius + 1)) - radius;
    };
    std::int64_t x1 = 0, x2 = 0, s1 = 0;
    do {
        x1 = coordinate();
        x2 = coordinate();
        s1 = x1 * x1 + x2 * x2;
    } while (s1 >= radiusSquared);
    std::int64_t x3 = 0, x4 = 0, s2 = 0;
    do {
        x3 = coordinate();
        x4 = coordinate();
        s2 = x3 * x3 + x4 * x4;
    } while (s2 == 0 || s2 >= radiusSquared);

    // Every value below is exact or one correctly rounded operation.
    constexpr double inverseRadius = 1.0 / static_cast<double>(radius);
    const double scale =
        std::sqrt(static_cast<double>(radiusSquared - s1) / static_cast<double>(s2)) * inverseRadius;
    return Quaternion(static_cast<float>(static_cast<double>(x1) * inverseRadius),  // w
                      static_cast<float>(static_cast<double>(x2) * inverseRadius),  // x
                      static_cast<float>(static_cast<double>(x3) * scale),          // y
                      static_cast<float>(static_cast<double>(x4) * scale));         // z
}

}  // namespace engine
