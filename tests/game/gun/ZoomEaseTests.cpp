// Each direction of the zoom follows its own easing curve: raising the scope the curve named
// ZoomInEase, lowering it the one named ZoomOutEase, read half-way through each.
#include <gtest/gtest.h>

#include "GunRig.h"
#include "game/core/ExtensionMethods.h"

namespace {

using guntest::GunRig;

TEST(ZoomEaseTest, RaisingAndLoweringTheScopeFollowTheirOwnCurves) {
    GunRig rig;
    // Two curves that are far apart at half time: InQuad has done a quarter of its way there,
    // OutQuad three quarters.
    rig.config.ZoomInEase = engine::Ease::InQuad;
    rig.config.ZoomOutEase = engine::Ease::OutQuad;
    rig.config.ZoomInDuration = 0.4f;
    rig.config.ZoomOutDuration = 0.4f;
    rig.Start();
    const float normal = game::ExtensionMethods::HorizontalToVerticalFieldOfView(*rig.camera, rig.config.HorizontalFovNormal);
    const float zoomed = game::ExtensionMethods::HorizontalToVerticalFieldOfView(*rig.camera, rig.config.HorizontalFovZoomed);
    ASSERT_NEAR(rig.camera->FieldOfView(), normal, 1e-3);

    // The share of the way done, read about half-way (a frame either side: InQuad has then
    // done 0.20 to 0.30 of its way, a straight line 0.45 to 0.55, OutQuad 0.70 to 0.80).
    const auto done = [&](float from, float to) { return (rig.camera->FieldOfView() - from) / (to - from); };
    rig.Press();
    rig.Frames(10);  // 0.2 s of the 0.4 s zoom-in
    EXPECT_GT(done(normal, zoomed), 0.18f) << "raising the scope follows InQuad";
    EXPECT_LT(done(normal, zoomed), 0.32f) << "raising the scope follows InQuad";
    rig.Frames(15);
    ASSERT_EQ(rig.State(), game::EGunState::Zoomed);
    ASSERT_NEAR(rig.camera->FieldOfView(), zoomed, 1e-3);

    rig.gun->ZoomOut(1.0f);
    rig.Frames(10);  // half the zoom-out
    EXPECT_GT(done(zoomed, normal), 0.68f) << "lowering the scope follows OutQuad";
    EXPECT_LT(done(zoomed, normal), 0.82f) << "lowering the scope follows OutQuad";
}

}  // namespace
