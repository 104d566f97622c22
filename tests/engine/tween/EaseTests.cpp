/*
 * Checks the easing curves through EaseFunctions::Evaluate, and the conversions between curves and
 * their names. Curves feeds the parameterized tests, which run once per row: exact ends, shape,
 * name round trip. Families feeds the formula tests, which pin one value of each In curve and then
 * tie Out and InOut to it by symmetry and scaling, so a wrong formula shows even where the shape
 * looks right. The last test compares the names in EaseNames.h with those the conversions use.
 */
#include "engine/tween/EaseFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>

namespace engine {
namespace {

// One row per curve. Both flags are compared for equality, so a curve marked false must really go
// back or leave the range; bounce curves go back yet stay inside 0..1.
struct CurveCase {
    Ease ease;
    const char* name;
    bool monotonic;     // never goes back on its way from 0 to 1
    bool staysInRange;  // never leaves 0..1
};

constexpr CurveCase Curves[] = {
    {Ease::Linear, "Linear", true, true},
    {Ease::InSine, "InSine", true, true},
    {Ease::OutSine, "OutSine", true, true},
    {Ease::InOutSine, "InOutSine", true, true},
    {Ease::InQuad, "InQuad", true, true},
    {Ease::OutQuad, "OutQuad", true, true},
    {Ease::InOutQuad, "InOutQuad", true, true},
    {Ease::InCubic, "InCubic", true, true},
    {Ease::OutCubic, "OutCubic", true, true},
    {Ease::InOutCubic, "InOutCubic", true, true},
    {Ease::InQuart, "InQuart", true, true},
    {Ease::OutQuart, "OutQuart", true, true},
    {Ease::InOutQuart, "InOutQuart", true, true},
    {Ease::InQuint, "InQuint", true, true},
    {Ease::OutQuint, "OutQuint", true, true},
    {Ease::InOutQuint, "InOutQuint", true, true},
    {Ease::InExpo, "InExpo", true, true},
    {Ease::OutExpo, "OutExpo", true, true},
    {Ease::InOutExpo, "InOutExpo", true, true},
    {Ease::InCirc, "InCirc", true, true},
    {Ease::OutCirc, "OutCirc", true, true},
    {Ease::InOutCirc, "InOutCirc", true, true},
    {Ease::InBack, "InBack", false, false},
    {Ease::OutBack, "OutBack", false, false},
    {Ease::InOutBack, "InOutBack", false, false},
    {Ease::InElastic, "InElastic", false, false},
    {Ease::OutElastic, "OutElastic", false, false},
    {Ease::InOutElastic, "InOutElastic", false, false},
    {Ease::InBounce, "InBounce", false, true},
    {Ease::OutBounce, "OutBounce", false, true},
    {Ease::InOutBounce, "InOutBounce", false, true},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes, so it has to stay in the namespace of CurveCase.
void PrintTo(const CurveCase& curve, std::ostream* out) { *out << curve.name; }

class EaseCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(EaseCurve, HitsZeroAndOneAtItsEndsAndApproachesThemSmoothly) {
    const Ease ease = GetParam().ease;
    EXPECT_EQ(EaseFunctions::Evaluate(ease, 0.0f), 0.0f);
    EXPECT_EQ(EaseFunctions::Evaluate(ease, 1.0f), 1.0f);
    // Outside 0..1 the fraction is clamped.
    EXPECT_EQ(EaseFunctions::Evaluate(ease, -0.5f), 0.0f);
    EXPECT_EQ(EaseFunctions::Evaluate(ease, 1.5f), 1.0f);
    // NaN must not pass through to whatever uses the result. It compares unequal to everything,
    // itself included, so returning it would fail here.
    EXPECT_EQ(EaseFunctions::Evaluate(ease, std::nanf("")), 0.0f);
    // The formulas themselves lead to the ends: no jump where the ends are pinned.
    // (Circ curves are vertical at one end, hence the very small step.)
    EXPECT_NEAR(EaseFunctions::Evaluate(ease, 1e-5f), 0.0f, 0.01f);
    EXPECT_NEAR(EaseFunctions::Evaluate(ease, 1.0f - 1e-5f), 1.0f, 0.01f);
}

TEST_P(EaseCurve, IsMonotonicAndInRangeExactlyWhenItShouldBe) {
    const CurveCase& curve = GetParam();
    constexpr int samples = 2000;
    // Starting from 0 is right because the test above pins each curve to 0 there; the loop takes
    // up at 1/2000 and ends exactly at 1.
    float previous = 0.0f;
    float lowest = 0.0f;
    float highest = 0.0f;
    bool wentBack = false;
    for (int i = 1; i <= samples; ++i) {
        const float v = EaseFunctions::Evaluate(curve.ease, static_cast<float>(i) / samples);
        if (v < previous - 1e-6f) wentBack = true;
        previous = v;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(!wentBack, curve.monotonic);
    EXPECT_EQ(lowest >= -1e-6f && highest <= 1.0f + 1e-6f, curve.staysInRange)
        << "range " << lowest << " to " << highest;
}

TEST_P(EaseCurve, NameConvertsBothWays) {
    const CurveCase& curve = GetParam();
    EXPECT_EQ(EaseName(curve.ease), curve.name);
    EXPECT_EQ(EaseFromName(curve.name), curve.ease);
}

// GoogleTest appends these to the test names, so they must be unique and hold only letters, digits
// and underscores.
std::string CurveName(const ::testing::TestParamInfo<CurveCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(AllCurves, EaseCurve, ::testing::ValuesIn(Curves), CurveName);

TEST(Ease, TableCoversEveryCurveOnce) {
    std::set<int> seen;
    for (const CurveCase& curve : Curves) seen.insert(static_cast<int>(curve.ease));
    // EaseCount distinct whole numbers, the smallest 0 and the largest EaseCount - 1: together the
    // three checks leave no room for a gap.
    EXPECT_EQ(static_cast<int>(seen.size()), EaseCount);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), EaseCount - 1);
}

TEST(Ease, UnknownNamesAreRejected) {
    // Empty, wrong case, trailing space, no such curve, and a known name with more after it:
    // matching is exact.
    for (const char* name : {"", "inoutsine", "InOutSine ", "Smooth", "OutQuadratic"}) {
        EXPECT_FALSE(EaseFromName(name).has_value()) << "'" << name << "'";
    }
}

TEST(Ease, DefaultIsOutQuad) { EXPECT_EQ(DefaultEase, Ease::OutQuad); }

// The In curves at a quarter of the way, worked out by hand from the standard formulas.
struct PinnedCase {
    Ease in;
    Ease out;
    Ease inOut;
    float inAtQuarter;
};

// For example, InQuad is 0.25^2 = 0.0625 and InExpo is 2^(10 * 0.25 - 10) = 2^-7.5, about
// 0.0055243. Back and elastic are negative because they swing below 0 on the way. Linear is
// absent, as it has no In, Out and InOut forms.
constexpr PinnedCase Families[] = {
    {Ease::InSine, Ease::OutSine, Ease::InOutSine, 0.0761205f},
    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, 0.0625f},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, 0.015625f},
    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, 0.00390625f},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, 0.0009765625f},
    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, 0.0055243f},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, 0.0317542f},
    {Ease::InBack, Ease::OutBack, Ease::InOutBack, -0.0641366f},
    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, -0.0055243f},
    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, 0.0273438f},
};

TEST(Ease, FamiliesMatchTheirFormulasAndMirrorEachOther) {
    for (const PinnedCase& f : Families) {
        SCOPED_TRACE(std::string(EaseName(f.in)));
        EXPECT_NEAR(EaseFunctions::Evaluate(f.in, 0.25f), f.inAtQuarter, 1e-5f);
        // Steps of 0.05 from 0.05 to 0.95. As an example, OutQuad(0.75) = 1 - InQuad(0.25) =
        // 0.9375.
        for (int i = 1; i < 20; ++i) {
            const float t = static_cast<float>(i) / 20.0f;
            // Out is In played backwards.
            EXPECT_NEAR(EaseFunctions::Evaluate(f.out, t), 1.0f - EaseFunctions::Evaluate(f.in, 1.0f - t), 1e-5f)
                << "t " << t;
            // InOut is symmetric about its middle.
            EXPECT_NEAR(EaseFunctions::Evaluate(f.inOut, t), 1.0f - EaseFunctions::Evaluate(f.inOut, 1.0f - t), 1e-5f)
                << "t " << t;
        }
        EXPECT_NEAR(EaseFunctions::Evaluate(f.inOut, 0.5f), 0.5f, 1e-5f);
    }
}

TEST(Ease, InOutIsTheInCurveAtDoubleSpeedExceptForBackAndElastic) {
    for (const PinnedCase& f : Families) {
        if (f.in == Ease::InBack || f.in == Ease::InElastic) continue;
        SCOPED_TRACE(std::string(EaseName(f.in)));
        // Stops at 0.45 because the relation holds for the first half only; the symmetry checked
        // in the test above covers the second. As an example, InOutQuad(0.25) = InQuad(0.5) / 2 =
        // 0.125.
        for (int i = 1; i < 10; ++i) {
            const float t = static_cast<float>(i) / 20.0f;
            EXPECT_NEAR(EaseFunctions::Evaluate(f.inOut, t), EaseFunctions::Evaluate(f.in, 2.0f * t) / 2.0f, 1e-5f)
                << "t " << t;
        }
    }
    // Those two overshoot and spring harder in their InOut form.
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::InOutBack, 0.25f), -0.0996818f, 1e-5f);
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::InOutElastic, 0.25f), 0.0119694f, 1e-5f);
    // Pins another piece of the bounce formula: 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625.
    EXPECT_NEAR(EaseFunctions::Evaluate(Ease::OutBounce, 0.5f), 0.765625f, 1e-6f);
}

}  // namespace
}  // namespace engine

#include "engine/tween/EaseNames.h"

namespace {

TEST(EaseNames, AuthoredNamesMatchTheLibrarysOwnNames) {
    // The loop sees only entries that exist, so without this count a curve left out of the list
    // would pass unnoticed.
    ASSERT_EQ(std::size(engine::EnumNames<engine::Ease>::EntriesArray), static_cast<std::size_t>(engine::EaseCount));
    for (const auto& [value, name] : engine::EnumNames<engine::Ease>::Entries) {
        EXPECT_EQ(engine::EaseName(value), name);
        EXPECT_EQ(engine::EnumFromName<engine::Ease>(name), value);
    }
}

}  // namespace
