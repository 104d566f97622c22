#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/RenderScale.h"

namespace {

using engine::RenderScale;
using engine::RenderScaleController;

constexpr double Budget = 1.0 / 60.0;

// A frame that costs `fixed` plus `perPixel` times the drawn share of the screen, seconds.
double FrameAt(float scale, double fixed, double perPixel) {
    return fixed + perPixel * static_cast<double>(scale) * static_cast<double>(scale);
}

// Runs `frames` free-running frames of that cost model through the controller.
void RunFrames(RenderScaleController& controller, int frames, double fixed, double perPixel) {
    for (int i = 0; i < frames; ++i) controller.AddFrame(FrameAt(controller.Scale(), fixed, perPixel));
}

TEST(RenderScaleTest, ParsesAutoAndFractionsAndRefusesTheRest) {
    const struct {
        const char* text;
        bool ok;
        bool automatic;
        float fixed;
    } rows[] = {
        {"auto", true, true, 1.0f},  {"1", true, false, 1.0f},     {"0.25", true, false, 0.25f},
        {"0.7", true, false, 0.7f},  {"0.2", false, false, 0.0f},  {"1.01", false, false, 0.0f},
        {"", false, false, 0.0f},    {"0.5x", false, false, 0.0f}, {"nan", false, false, 0.0f},
        {"Auto", false, false, 0.0f}, {"-1", false, false, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto parsed = RenderScale::Parse(row.text);
        ASSERT_EQ(parsed.has_value(), row.ok);
        if (!row.ok) continue;
        EXPECT_EQ(parsed->automatic, row.automatic);
        if (!row.automatic) {
            EXPECT_FLOAT_EQ(parsed->fixed, row.fixed);
        }
        EXPECT_EQ(RenderScale::Parse(parsed->ToString()), parsed);
    }
    EXPECT_FLOAT_EQ(RenderScale::Fixed(0.01f).fixed, RenderScale::Min);
    EXPECT_FLOAT_EQ(RenderScale::Fixed(3.0f).fixed, RenderScale::Max);
    EXPECT_FLOAT_EQ(RenderScale::Fixed(std::nanf("")).fixed, RenderScale::Max);
}

TEST(RenderScaleTest, ASlowFrameLowersTheScaleUntilFramesFitTheBudget) {
    RenderScaleController controller(Budget);
    // 8 ms of fixed cost and 30 ms for every pixel of the screen: 38 ms at full scale.
    RunFrames(controller, 300, 0.008, 0.030);
    const float scale = controller.Scale();
    EXPECT_LT(scale, 0.7f);
    EXPECT_LE(FrameAt(scale, 0.008, 0.030), Budget);
    // Not lower than it needs: one step finer would still be too slow or nearly so.
    EXPECT_GT(FrameAt(scale + RenderScale::Step, 0.008, 0.030), Budget * 0.9);
    EXPECT_NEAR(std::fmod(scale + 1e-4f, RenderScale::Step), 0.0f, 1e-3f);
}

TEST(RenderScaleTest, CheapFramesRaiseTheScaleBackToFull) {
    RenderScaleController controller(Budget);
    RunFrames(controller, 150, 0.030, 0.030);  // everything too slow: down to the floor
    EXPECT_FLOAT_EQ(controller.Scale(), RenderScale::Min);
    RunFrames(controller, 600, 0.002, 0.006);  // the scene got cheap
    EXPECT_FLOAT_EQ(controller.Scale(), RenderScale::Max);
}

TEST(RenderScaleTest, OneHitchMovesNothingAndLoadsAreIgnored) {
    RenderScaleController controller(Budget);
    for (int i = 0; i < 200; ++i) {
        const double frame = i % 20 == 7 ? 0.060 : 0.010;  // a 60 ms hitch now and then
        EXPECT_FALSE(controller.AddFrame(frame)) << "frame " << i;
    }
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(controller.AddFrame(2.0));  // a scene load, a paused window
    EXPECT_FLOAT_EQ(controller.Scale(), RenderScale::Max);
}

TEST(RenderScaleTest, HeldFramesTryAFinerScaleAndGoBackWhenItIsLate) {
    RenderScaleController controller(Budget);
    // Frames held to the budget (vsync): a frame lasts the budget while its work fits, two
    // budgets when it does not. The work here fits up to scale 0.6.
    const auto held = [&](float scale) { return FrameAt(scale, 0.006, 0.028) <= Budget ? Budget : 2.0 * Budget; };
    for (int i = 0; i < 120; ++i) controller.AddFrame(held(controller.Scale()));
    EXPECT_LE(controller.Scale(), 0.6f);
    int late = 0;
    float highest = 0.0f;
    for (int i = 0; i < 60 * 120; ++i) {
        const double frame = held(controller.Scale());
        late += frame > Budget ? 1 : 0;
        highest = std::max(highest, controller.Scale());
        controller.AddFrame(frame);
    }
    // It found the finest scale that fits, and its tries cost few late frames in two minutes.
    EXPECT_FLOAT_EQ(highest, 0.65f);
    EXPECT_LE(controller.Scale(), 0.6f);
    EXPECT_GE(controller.Scale(), 0.55f);
    EXPECT_LT(late, 60 * 120 / 50);
}

}  // namespace
