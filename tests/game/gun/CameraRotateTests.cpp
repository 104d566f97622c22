#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GunInputFixture.h"
#include "engine/math/Angles.h"
#include "game/core/EGunState.h"
#include "game/core/EGunStateExt.h"

using engine::Angles::DeltaAngle;
using engine::Vector2;
using game::EGunState;
using guninput::FirePoint;
using guninput::LookPoint;
using guninput::ScreenWidth;

namespace {

constexpr float kTolerance = 0.01f;

class CameraRotateTest : public guninput::GunInputFixture {
protected:
    /// Pixels a finger moves for the view to turn `degrees` at `speed` degrees per width.
    static float Pixels(float degrees, float speed) { return degrees / speed * ScreenWidth; }

    /// Starts a drag at `from`: press, then the first movement, which only records the start.
    void BeginDrag(Vector2 from) {
        Press(from);
        Frames(1);
        _at = from + Vector2(1.0f, 0.0f);
        MoveTo(_at);
        Frames(1);
    }
    /// Moves the dragging finger by `offset` pixels and runs a frame.
    void DragBy(Vector2 offset) {
        _at += offset;
        MoveTo(_at);
        Frames(1);
    }
    void EndDrag() {
        Release(_at);
        Frames(1);
    }
    /// Yaw and pitch of the pivot relative to the level's start orientation, degrees.
    float Yaw() const { return DeltaAngle(_startEuler.y, PivotEuler().y); }
    float Pitch() const { return DeltaAngle(_startEuler.x, PivotEuler().x); }

    void StartAt(engine::Vector3 euler) {
        pivot.GetTransform().SetEulerAngles(euler);
        _startEuler = euler;
        Start();
    }

    void SetWidgetAlphas(float alpha) {
        for (engine::Image* widget : {aimButton, moveButtonA, moveButtonB}) widget->SetAlpha(alpha);
    }

    engine::Vector3 _startEuler{5.0f, 30.0f, 0.0f};
    Vector2 _at{0.0f};
};

// --- Speed -------------------------------------------------------------------------------------

struct SpeedCase {
    EGunState state;
    bool onFireButton;
    bool zoomedSpeed;
};

std::string SpeedName(const ::testing::TestParamInfo<SpeedCase>& info) {
    return std::string(info.param.onFireButton ? "FireButton" : "LookArea") +
           engine::EnumName(info.param.state);
}

class CameraRotateSpeedTest : public CameraRotateTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(CameraRotateSpeedTest, OneScreenWidthRightTurnsByTheSpeedOfTheState) {
    const SpeedCase& c = GetParam();
    config.HorizontalAngleConstraint = 200.0f;  // out of the way: only the speed counts here
    StartAt({5.0f, 30.0f, 0.0f});
    ForceState(c.state);

    BeginDrag(c.onFireButton ? FirePoint : LookPoint);
    // The press may have raised the scope meanwhile (on the fire button, or from ZoomingOut);
    // the look area's speed must still be that of the forced state's kind.
    if (!c.onFireButton) {
        ASSERT_EQ(game::EGunStateExt::IsUnzoomed(State()), game::EGunStateExt::IsUnzoomed(c.state));
    }
    DragBy({ScreenWidth, 0.1f * ScreenWidth});  // one width right, a tenth of a width up

    const float speed = c.zoomedSpeed ? config.RotationSpeedZoomed : config.RotationSpeedNormal;
    EXPECT_NEAR(Yaw(), speed, kTolerance);
    EXPECT_NEAR(Pitch(), -0.1f * speed, kTolerance);  // finger up turns the view up
    EXPECT_NEAR(PivotEuler().z, 0.0f, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(States, CameraRotateSpeedTest,
                         ::testing::Values(SpeedCase{EGunState::Idle, false, false},
                                           SpeedCase{EGunState::Reloading, false, false},
                                           SpeedCase{EGunState::None, false, true},
                                           SpeedCase{EGunState::ZoomingIn, false, true},
                                           SpeedCase{EGunState::Zoomed, false, true},
                                           SpeedCase{EGunState::ZoomingOut, false, true},
                                           SpeedCase{EGunState::Idle, true, true},
                                           SpeedCase{EGunState::Reloading, true, true}),
                         SpeedName);

TEST_F(CameraRotateTest, TheFirstDragEventOnlyRecordsTheStartAndTheCameraItselfStaysPut) {
    StartAt({5.0f, 30.0f, 0.0f});
    const engine::Quaternion cameraLocal = camera->GetTransform().LocalRotation();
    Press(LookPoint);
    Frames(1);
    MoveTo(LookPoint + Vector2(300.0f, 0.0f));  // a big first movement: still only the start
    Frames(1);
    EXPECT_NEAR(Yaw(), 0.0f, kTolerance);

    MoveTo(LookPoint + Vector2(300.0f + Pixels(10.0f, config.RotationSpeedNormal), 0.0f));
    Frames(1);
    EXPECT_NEAR(Yaw(), 10.0f, kTolerance);
    EXPECT_TRUE(engine::Angles::SameRotation(camera->GetTransform().LocalRotation(), cameraLocal));
}

// --- Limits ------------------------------------------------------------------------------------

TEST_F(CameraRotateTest, YawStaysWithinHalfTheConstraintEachWayHoweverManyDrags) {
    StartAt({5.0f, 30.0f, 0.0f});  // HorizontalAngleConstraint 90: ±45
    for (int drag = 0; drag < 3; ++drag) {
        BeginDrag({100.0f, 300.0f});
        DragBy({Pixels(30.0f, config.RotationSpeedNormal), 0.0f});
        EndDrag();
    }
    EXPECT_NEAR(Yaw(), 45.0f, kTolerance);

    for (int drag = 0; drag < 4; ++drag) {
        BeginDrag({700.0f, 300.0f});
        DragBy({-Pixels(40.0f, config.RotationSpeedNormal), 0.0f});
        EndDrag();
    }
    EXPECT_NEAR(Yaw(), -45.0f, kTolerance);
}

TEST_F(CameraRotateTest, PitchLimitsAreSymmetricAcrossTheSeamFromAStartJustBelow360) {
    StartAt({355.0f, 30.0f, 0.0f});  // looking slightly up; VerticalAngleConstraint 40: ±20
    const float normal = config.RotationSpeedNormal;

    // Down past 0 in one drag, then on in a second drag that starts on the far side of the seam.
    BeginDrag({400.0f, 500.0f});
    DragBy({0.0f, -Pixels(10.0f, normal)});
    EndDrag();
    EXPECT_NEAR(Pitch(), 10.0f, kTolerance);
    EXPECT_NEAR(PivotEuler().x, 5.0f, kTolerance);

    BeginDrag({400.0f, 500.0f});
    DragBy({0.0f, -Pixels(2.0f, normal)});
    EXPECT_NEAR(Pitch(), 12.0f, kTolerance);  // no jump to the other limit
    DragBy({0.0f, -Pixels(30.0f, normal)});
    EXPECT_NEAR(Pitch(), 20.0f, kTolerance);
    EndDrag();

    BeginDrag({400.0f, 100.0f});
    DragBy({0.0f, Pixels(80.0f, normal)});
    EXPECT_NEAR(Pitch(), -20.0f, kTolerance);
    EXPECT_NEAR(PivotEuler().x, 335.0f, kTolerance);
    EndDrag();
}

TEST_F(CameraRotateTest, PushingPastTheLimitAndTurningBackLeavesTheLimitAtOnce) {
    StartAt({5.0f, 30.0f, 0.0f});
    const float normal = config.RotationSpeedNormal;
    BeginDrag({20.0f, 300.0f});
    DragBy({Pixels(55.0f, normal), 0.0f});  // 10 degrees past the 45-degree limit
    EXPECT_NEAR(Yaw(), 45.0f, kTolerance);
    DragBy({-Pixels(5.0f, normal), 0.0f});
    EXPECT_NEAR(Yaw(), 40.0f, kTolerance);
    DragBy({-Pixels(50.0f, normal), 0.0f});  // and the far limit holds the same way
    EXPECT_NEAR(Yaw(), -10.0f, kTolerance);
    EndDrag();
}

// --- What the look area shows ------------------------------------------------------------------

struct FadeCase {
    EGunState state;
    bool fades;
    bool checkEnd;  // whether the release leaves the widgets to this component alone
};

std::string FadeName(const ::testing::TestParamInfo<FadeCase>& info) {
    return engine::EnumName(info.param.state);
}

class CameraRotateFadeTest : public CameraRotateTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(CameraRotateFadeTest, ADragOnTheLookAreaShowsTheMoveButtonsUnlessTheScopeIsUp) {
    const FadeCase& c = GetParam();
    StartAt({5.0f, 30.0f, 0.0f});
    ForceState(c.state);
    SetWidgetAlphas(0.5f);

    BeginDrag(LookPoint);
    DragBy({40.0f, 0.0f});
    Wait(0.4f);
    EXPECT_NEAR(moveButtonA->Alpha(), c.fades ? 1.0f : 0.5f, kTolerance);
    EXPECT_NEAR(moveButtonB->Alpha(), c.fades ? 1.0f : 0.5f, kTolerance);
    EXPECT_NEAR(aimButton->Alpha(), c.fades ? 0.0f : 0.5f, kTolerance);

    if (!c.checkEnd) return;
    EndDrag();
    Wait(0.4f);
    EXPECT_NEAR(moveButtonA->Alpha(), 0.0f, kTolerance);
    EXPECT_NEAR(aimButton->Alpha(), c.fades ? 1.0f : 0.5f, kTolerance);
}

// Releases in ZoomingIn are forwarded to the gun, whose zoom-out shows the aim button by
// itself, so only the start of the drag tells there.
INSTANTIATE_TEST_SUITE_P(States, CameraRotateFadeTest,
                         ::testing::Values(FadeCase{EGunState::Idle, true, true},
                                           FadeCase{EGunState::Reloading, true, true},
                                           FadeCase{EGunState::None, true, true},
                                           FadeCase{EGunState::ZoomingIn, true, false},
                                           FadeCase{EGunState::Zoomed, false, true}),
                         FadeName);

TEST_F(CameraRotateTest, ADragThatRaisesTheScopeAgainStillShowsTheMoveButtons) {
    StartAt({5.0f, 30.0f, 0.0f});
    ForceState(EGunState::ZoomingOut);
    SetWidgetAlphas(0.5f);
    BeginDrag(LookPoint);  // the press reaches the gun and raises the scope again
    EXPECT_EQ(State(), EGunState::ZoomingIn);
    Wait(0.4f);
    EXPECT_NEAR(moveButtonA->Alpha(), 1.0f, kTolerance);
    EXPECT_NEAR(aimButton->Alpha(), 0.0f, kTolerance);
}

std::string StateName(const ::testing::TestParamInfo<EGunState>& info) { return engine::EnumName(info.param); }

class CameraRotateFireButtonTest : public CameraRotateTest, public ::testing::WithParamInterface<EGunState> {};

TEST_P(CameraRotateFireButtonTest, ADragOnTheFireButtonNeverFadesTheWidgets) {
    // Without the first reload the magazine stays empty, so the press on the fire button
    // cannot raise the scope and fade the aim button itself.
    pivot.GetTransform().SetEulerAngles({5.0f, 30.0f, 0.0f});
    Start(false);
    ForceState(GetParam());
    SetWidgetAlphas(0.5f);

    BeginDrag(FirePoint);
    DragBy({40.0f, 0.0f});
    Wait(0.4f);
    EXPECT_GT(Yaw(), 0.0f);
    EXPECT_NEAR(moveButtonA->Alpha(), 0.5f, kTolerance);
    EXPECT_NEAR(aimButton->Alpha(), 0.5f, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(States, CameraRotateFireButtonTest,
                         ::testing::Values(EGunState::Idle, EGunState::Reloading, EGunState::ZoomingIn),
                         StateName);

}  // namespace
