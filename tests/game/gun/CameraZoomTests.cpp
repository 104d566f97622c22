#include <gtest/gtest.h>

#include <vector>

#include <string>

#include "GunInputFixture.h"
#include "game/core/EGunState.h"

using engine::Vector2;
using game::EGunState;
using guninput::FirePoint;
using guninput::LookPoint;

namespace {

constexpr float kTolerance = 0.01f;

// Which touches of each area reach the gun, judged by the gun's state at that moment.
struct ForwardCase {
    EGunState state;
    bool onFireButton;
    bool pressReachesGun;
    bool releaseReachesGun;
};

std::string ForwardName(const ::testing::TestParamInfo<ForwardCase>& info) {
    return std::string(info.param.onFireButton ? "FireButton" : "LookArea") + engine::EnumName(info.param.state);
}

const ForwardCase kForwardCases[] = {
    {EGunState::None, false, false, false},       {EGunState::Idle, false, false, false},
    {EGunState::ZoomingIn, false, false, true},   {EGunState::Zoomed, false, true, true},
    {EGunState::ZoomingOut, false, true, false},  {EGunState::Reloading, false, false, false},
    {EGunState::None, true, true, true},          {EGunState::Idle, true, true, true},
    {EGunState::ZoomingIn, true, true, true},     {EGunState::Zoomed, true, true, true},
    {EGunState::ZoomingOut, true, true, true},    {EGunState::Reloading, true, true, true},
};

class CameraZoomTest : public guninput::GunInputFixture {
protected:
    /// Raises the scope through the fire button as a player does and waits until it is up.
    void RaiseScope() {
        Press(FirePoint);
        Frames(1);
        ASSERT_EQ(State(), EGunState::ZoomingIn);
        Wait(config.ZoomInDuration + 0.1f);
        ASSERT_EQ(State(), EGunState::Zoomed);
    }
};

class CameraZoomForwardTest : public CameraZoomTest, public ::testing::WithParamInterface<ForwardCase> {
protected:
    Vector2 Point() const { return GetParam().onFireButton ? FirePoint : LookPoint; }
};

TEST_P(CameraZoomForwardTest, PressReachesTheGunOnlyInTheStatesOfItsArea) {
    const ForwardCase& c = GetParam();
    Start();
    ASSERT_EQ(gun->Ammo(), weaponsManager.config.Ammo);

    if (c.state == EGunState::Zoomed) {
        // In Zoomed a press only cancels the zoom-out that follows a shot: fire, press the
        // area within the delay and see whether the scope stays up.
        RaiseScope();
        Release(FirePoint);
        Frames(1);
        ASSERT_EQ(State(), EGunState::Zoomed);
        Press(Point());
        Frames(1);
        Wait(config.ZoomOutDelay + 0.2f);
        EXPECT_EQ(State() == EGunState::Zoomed, c.pressReachesGun) << "state " << engine::EnumName(State());
        return;
    }

    // Elsewhere a press that reaches a loaded gun starts a zoom that ends with the scope up;
    // a forced state has no zoom of its own running that could end.
    ForceState(c.state);
    Press(Point());
    Frames(1);
    Wait(config.ZoomInDuration + 0.1f);
    EXPECT_EQ(State() == EGunState::Zoomed, c.pressReachesGun) << "state " << engine::EnumName(State());
}

TEST_P(CameraZoomForwardTest, ReleaseReachesTheGunOnlyInTheStatesOfItsArea) {
    const ForwardCase& c = GetParam();
    Start();
    int shots = 0;
    engine::SubscriptionBag bag;
    bag.Add(gun->OnShot.Subscribe([&shots] { ++shots; }));

    // The look area passes a release only for a touch whose press it passed: this one comes
    // down with the scope up, so its press is passed.
    if (!c.onFireButton) ForceState(EGunState::Zoomed);
    Press(Point());
    Frames(1);
    // The release is then judged by the state at the moment it happens.
    ForceState(c.state);
    moveButtonA->SetAlpha(0.5f);
    moveButtonB->SetAlpha(0.5f);
    Release(Point());
    Frames(1);

    // Every release that reaches the gun hides the move buttons at once.
    EXPECT_NEAR(moveButtonA->Alpha(), c.releaseReachesGun ? 0.0f : 0.5f, kTolerance);
    EXPECT_NEAR(moveButtonB->Alpha(), c.releaseReachesGun ? 0.0f : 0.5f, kTolerance);
    EXPECT_EQ(shots, c.state == EGunState::Zoomed && c.releaseReachesGun ? 1 : 0);
}

// The look area's rows of the table only: the fire button passes every release (above).
class CameraZoomLookAreaTest : public CameraZoomForwardTest {};

std::vector<ForwardCase> LookAreaCases() {
    std::vector<ForwardCase> cases;
    for (const ForwardCase& c : kForwardCases) {
        if (!c.onFireButton) cases.push_back(c);
    }
    return cases;
}

TEST_P(CameraZoomLookAreaTest, AReleaseWhosePressWasNotPassedNeverReachesTheGun) {
    const ForwardCase& c = GetParam();
    Start();
    int shots = 0;
    engine::SubscriptionBag bag;
    bag.Add(gun->OnShot.Subscribe([&shots] { ++shots; }));

    Press(Point());  // with the scope down: not passed
    Frames(1);
    ForceState(c.state);
    moveButtonA->SetAlpha(0.5f);
    Release(Point());
    Frames(1);
    EXPECT_NEAR(moveButtonA->Alpha(), 0.5f, kTolerance);
    EXPECT_EQ(shots, 0);
}

INSTANTIATE_TEST_SUITE_P(States, CameraZoomForwardTest, ::testing::ValuesIn(kForwardCases), ForwardName);
INSTANTIATE_TEST_SUITE_P(States, CameraZoomLookAreaTest, ::testing::ValuesIn(LookAreaCases()), ForwardName);

TEST_F(CameraZoomTest, ASecondThumbLiftedAfterTheShotFiresNothing) {
    Start();
    int shots = 0;
    engine::SubscriptionBag bag;
    bag.Add(gun->OnShot.Subscribe([&shots] { ++shots; }));

    // One thumb holds the fire button, the other comes down on the look area to aim while the
    // scope is still rising.
    Press(FirePoint, 1);
    Frames(1);
    ASSERT_EQ(State(), EGunState::ZoomingIn);
    Press(LookPoint, 2);
    Frames(1);
    Wait(config.ZoomInDuration + 0.1f);
    ASSERT_EQ(State(), EGunState::Zoomed);
    Release(FirePoint, 1);
    Frames(1);
    EXPECT_EQ(shots, 1);
    ASSERT_EQ(State(), EGunState::Zoomed) << "the scope stays up for the zoom-out delay";
    Release(LookPoint, 2);
    Frames(1);
    EXPECT_EQ(shots, 1) << "lifting the aiming thumb fires no second shot";
    EXPECT_EQ(gun->Ammo(), weaponsManager.config.Ammo - 1);
}

// --- Whole touches as a player makes them ----------------------------------------------------

TEST_F(CameraZoomTest, ATapOnTheLookAreaWithTheScopeDownNeitherZoomsNorFires) {
    Start();
    int shots = 0;
    engine::SubscriptionBag bag;
    bag.Add(gun->OnShot.Subscribe([&shots] { ++shots; }));
    const float fov = camera->FieldOfView();

    Tap(LookPoint);
    Wait(config.ZoomInDuration + 0.1f);
    EXPECT_EQ(State(), EGunState::Idle);
    EXPECT_EQ(shots, 0);
    EXPECT_EQ(gun->Ammo(), weaponsManager.config.Ammo);
    EXPECT_NEAR(camera->FieldOfView(), fov, kTolerance);
}

TEST_F(CameraZoomTest, WithTheScopeUpATapOnTheLookAreaFires) {
    Start();
    RaiseScope();
    Release(FirePoint);
    Frames(1);
    ASSERT_EQ(gun->Ammo(), weaponsManager.config.Ammo - 1);
    Wait(0.3f);  // the recoil of that shot is over

    int shots = 0;
    engine::SubscriptionBag bag;
    bag.Add(gun->OnShot.Subscribe([&shots] { ++shots; }));
    Tap(LookPoint);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(gun->Ammo(), weaponsManager.config.Ammo - 2);
    EXPECT_EQ(State(), EGunState::Zoomed);
}

TEST_F(CameraZoomTest, AReleaseOnTheLookAreaWhileTheScopeComesDownCountsOnlyIfItsPressRaisedItAgain) {
    Start();
    RaiseScope();
    Release(FirePoint);
    Frames(1);
    Wait(config.ZoomOutDelay + 0.05f);
    ASSERT_EQ(State(), EGunState::ZoomingOut);

    // This touch's press raises the scope again, so its release (now in ZoomingIn) reaches
    // the gun and brings the scope back down without a shot.
    const int ammo = gun->Ammo();
    int shots = 0;
    engine::SubscriptionBag bag;
    bag.Add(gun->OnShot.Subscribe([&shots] { ++shots; }));
    Press(LookPoint);
    Frames(1);
    EXPECT_EQ(State(), EGunState::ZoomingIn);
    Release(LookPoint);
    Frames(1);
    Wait(config.ZoomInDuration + 0.1f);
    EXPECT_EQ(State(), EGunState::Idle);
    EXPECT_EQ(gun->Ammo(), ammo);
    EXPECT_EQ(shots, 0);
}

TEST_F(CameraZoomTest, TheFireButtonRaisesTheScopeAndFiresOnRelease) {
    Start();
    int shots = 0;
    engine::SubscriptionBag bag;
    bag.Add(gun->OnShot.Subscribe([&shots] { ++shots; }));
    RaiseScope();
    Release(FirePoint);
    Frames(1);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(gun->Ammo(), weaponsManager.config.Ammo - 1);
}

}  // namespace
