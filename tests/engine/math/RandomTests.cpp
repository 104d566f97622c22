/*
 * Checks the random generator in two ways: exact values for known seeds, and statistics over many
 * draws. Draws advance the generator's state, so the order of calls within a test matters, and a
 * second generator with the same seed serves as the reference. The statistical tests also use
 * fixed seeds, so they give the same result on each run. Their tolerances are several standard
 * deviations wide, to accept a change of seed but not a skewed distribution.
 */
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

// These draws are the game's determinism contract: every seeded run (levels, replays,
// traces) depends on them, on every platform. They were computed by a separate
// implementation of the same algorithms; a change here changes every recorded run.
TEST(Random, PinnedSequenceForASeed) {
    Random random(20261223);
    const std::array<int, 6> ints = {856, 62, 596, 744, 187, 665};
    for (const int expected : ints) EXPECT_EQ(random.Range(0, 1000), expected);
    // Hexadecimal literals give the float exactly, so plain equality is meant here. These draws
    // continue from the six integers above; adding or moving a draw shifts all that follow.
    EXPECT_EQ(random.Value(), 0x1.dd96d8p-1f);
    EXPECT_EQ(random.Value(), 0x1.3e0172p-1f);
    EXPECT_EQ(random.Value(), 0x1.ee492p-5f);
    EXPECT_EQ(random.Range(INT_MIN, INT_MAX), 682776862);
    EXPECT_EQ(random.Range(INT_MIN, INT_MAX), -1310736814);
}

TEST(Random, SameSeedGivesSameSequenceAndReseedingRestartsIt) {
    Random a(7);
    Random b(7);
    Random other(8);
    std::vector<float> first;
    int differences = 0;
    for (int i = 0; i < 200; ++i) {
        const float value = a.Value();
        first.push_back(value);
        EXPECT_EQ(b.Value(), value) << "draw " << i;
        differences += other.Value() != value ? 1 : 0;
    }
    // Two seeds may agree on a draw now and then, so up to 9 matches in 200 are tolerated.
    EXPECT_GT(differences, 190);

    a.Seed(7);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(a.Value(), first[static_cast<std::size_t>(i)]) << "draw " << i;
}

TEST(Random, SharedIsOneSeedableInstance) {
    Random& shared = Random::Shared();
    EXPECT_EQ(&shared, &Random::Shared());
    // The shared instance may have been used elsewhere in the process, so it is seeded before
    // being compared with a fresh generator.
    shared.Seed(99);
    Random reference(99);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Shared().Range(0, 1 << 30), reference.Range(0, 1 << 30));
}

TEST(Random, ValueCoversZeroToOneEvenly) {
    Random random(1);
    constexpr int draws = 200000;
    constexpr int buckets = 20;
    std::array<int, buckets> counts{};
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < draws; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        // Value may return exactly 1, and 1 * 20 would index one past the last bucket, so it is
        // folded into bucket 19. An ordinary draw such as 0.37 gives 7.4 and lands in bucket 7.
        ++counts[static_cast<std::size_t>(std::min(buckets - 1, static_cast<int>(v * buckets)))];
    }
    // About 20 of the 200000 draws should fall below 1e-4, so at least one is practically certain;
    // the same holds at the top.
    EXPECT_LT(lowest, 1e-4f);
    EXPECT_GT(highest, 1.0f - 1e-4f);
    for (const int count : counts) EXPECT_NEAR(count, draws / buckets, 500);  // ~5 standard deviations
}

TEST(Random, FloatRangeStaysWithinItsEnds) {
    struct Case {
        float min, max;
    };
    // The hard cases are at the extremes: for -FLT_MAX..FLT_MAX the width itself overflows a
    // float, and 1000..1000.0001 spans just a few representable values, where rounding could step
    // past an end.
    const Case cases[] = {
        {0.0f, 1.0f},     {-3.0f, 5.5f},        {10.0f, 10.0f}, {5.0f, -2.0f},  // ends in either order
        {1e-30f, 2e-30f}, {-FLT_MAX, FLT_MAX},  {1000.0f, 1000.0001f},
    };
    for (const Case& c : cases) {
        Random random(3);
        const float lo = std::min(c.min, c.max);
        const float hi = std::max(c.min, c.max);
        double sum = 0.0;
        constexpr int draws = 20000;
        for (int i = 0; i < draws; ++i) {
            const float v = random.Range(c.min, c.max);
            ASSERT_TRUE(std::isfinite(v)) << c.min << ".." << c.max;
            ASSERT_GE(v, lo) << c.min << ".." << c.max;
            ASSERT_LE(v, hi) << c.min << ".." << c.max;
            sum += static_cast<double>(v);
        }
        // Worked out in double, since the width of the largest case does not fit in a float.
        const double middle = (static_cast<double>(lo) + static_cast<double>(hi)) / 2.0;
        const double width = static_cast<double>(hi) - static_cast<double>(lo);
        // The mean of 20000 even draws strays by about 0.002 of the width, so 0.02 is ample. The
        // small constant keeps the tolerance above zero for {10, 10}, whose width is 0.
        EXPECT_NEAR(sum / draws, middle, width * 0.02 + 1e-37) << c.min << ".." << c.max;
    }
}

TEST(Random, IntRangeIsHalfOpenAndEven) {
    struct Case {
        int min, maxExclusive;
    };
    const Case cases[] = {{0, 2}, {0, 3}, {-5, 2}, {-10, -4}, {INT_MAX - 3, INT_MAX}, {INT_MIN, INT_MIN + 5}};
    for (const Case& c : cases) {
        Random random(11);
        // Fits in an int because these ranges are narrow. INT_MIN to INT_MAX would overflow here,
        // so it has its own test.
        const int size = c.maxExclusive - c.min;
        std::vector<int> counts(static_cast<std::size_t>(size), 0);
        constexpr int perValue = 5000;
        for (int i = 0; i < perValue * size; ++i) {
            const int v = random.Range(c.min, c.maxExclusive);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.maxExclusive) << "the upper end is excluded";
            ++counts[static_cast<std::size_t>(v - c.min)];
        }
        // The standard deviation of a count is below 71 (the square root of 5000), so 400 is more
        // than five of them.
        for (const int count : counts) EXPECT_NEAR(count, perValue, 400) << c.min << ".." << c.maxExclusive;
    }
}

TEST(Random, IntRangeCoversTheWholeIntRange) {
    Random random(5);
    int negatives = 0;
    for (int i = 0; i < 10000; ++i) {
        const int v = random.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negatives += v < 0 ? 1 : 0;
    }
    // Half of all values in the range are negative. The standard deviation for 10000 draws is 50,
    // so 400 is generous.
    EXPECT_NEAR(negatives, 5000, 400);
}

TEST(Random, EmptyIntRangeGivesMinWithoutDrawing) {
    // Holds equal and reversed ends. Unlike the float overload, the integer one does not swap
    // reversed ends: {3, 2} gives 3.
    const std::array<std::array<int, 2>, 4> cases = {{{3, 3}, {3, 2}, {0, INT_MIN}, {INT_MAX, INT_MAX}}};
    for (const auto& [min, max] : cases) {
        Random random(4);
        // A twin with the same seed shows whether the empty range consumed anything: the next
        // values then differ.
        Random untouched(4);
        EXPECT_EQ(random.Range(min, max), min);
        EXPECT_EQ(random.Value(), untouched.Value()) << "an empty range must not use up a draw";
    }
}

TEST(Random, RotationsAreUnitAndUniform) {
    Random random(17);
    constexpr int draws = 40000;
    Vector3 sum(0.0f);
    Vector3 sumOfSquares(0.0f);
    double angleSum = 0.0;
    for (int i = 0; i < draws; ++i) {
        const Quaternion q = random.Rotation();
        ASSERT_NEAR(glm::length(q), 1.0f, 1e-6f);
        const Vector3 forward = q * Axis::Forward;
        sum += forward;
        sumOfSquares += forward * forward;
        // q and -q are the same rotation, so the absolute value of w gives the angle in [0, pi].
        // The cap at 1 keeps a rounding excess from turning acos into NaN.
        angleSum += 2.0 * std::acos(std::min(1.0, std::abs(static_cast<double>(q.w))));
    }
    // A uniform rotation points an axis uniformly over the sphere: mean 0, each coordinate's
    // mean square 1/3 (uniform Euler angles, say, crowd the poles and fail this).
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(sum[axis] / draws, 0.0f, 0.015f) << "axis " << axis;
        EXPECT_NEAR(sumOfSquares[axis] / draws, 1.0f / 3.0f, 0.01f) << "axis " << axis;
    }
    // Its angle has density (1 - cos a) / pi on [0, pi], so a mean of pi/2 + 2/pi
    // (normalising a random point of a cube, say, does not).
    constexpr double pi = 3.14159265358979323846;
    EXPECT_NEAR(angleSum / draws, pi / 2.0 + 2.0 / pi, 0.01);
}

}  // namespace
}  // namespace engine
