// The kill cam on the shipped screens, in the screens tests' two-level scene: a final shot
// handed to it as the gun hands one over, a bullet moved along by the test.
#include "game/agents/KillCam.h"

#include <gtest/gtest.h>

#include "../ui/ScreensContentFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "game/gun/GunController.h"
#include "game/ui/GameSettings.h"
#include "game/ui/UIGamePlay.h"

namespace screenstest {
namespace {

// Each test starts from the launched screens after a tap on the look area, with the scene's camera
// tagged as the main one and a plain object as the bullet. Nothing flies here: a test moves the
// bullet itself and steps frames to let the kill cam react.
class KillCamTest : public ScreensContentTest {
protected:
    void SetUp() override {
        game::GameSettings::SetKillCamOverride(std::nullopt);
        Launch();
        Tap("Screens/Hud/LookArea");
        killCam = Get("Screens/KillCam").GetComponent<game::KillCam>();
        ASSERT_NE(killCam, nullptr);
        level = SceneContainer().TryResolve<engine::Camera>();
        ASSERT_NE(level, nullptr);
        level->Owner().SetTag(engine::Camera::MainCameraTag);
        ASSERT_EQ(engine::Camera::Main(), level);
        bullet = &World().ActiveScene().CreateObject("Test bullet");
        bullet->GetTransform().SetPosition(from);
    }
    // The override is static and would outlive the test that sets it, so it is cleared on both
    // sides of each test.
    void TearDown() override { game::GameSettings::SetKillCamOverride(std::nullopt); }

    // Raises the gun's final-shot signal directly, so no round is fired. A failed assertion in
    // here leaves only this helper, not the calling test.
    void Fire() {
        game::GunController* gun = game::GunController::Current();
        ASSERT_NE(gun, nullptr);
        gun->OnFinalShot.Raise(game::FinalShot{engine::Ref<engine::SceneObject>(bullet), from, to, 0.1f});
    }
    float HudAlpha() const { return engine::CanvasGroup::AlphaOf(game::UIGamePlay::Current()->Owner()); }

    // The path runs 36 units along z while dropping 1.5, so its midpoint lies at z = 18, the
    // figure the trailing check relies on.
    const engine::Vector3 from{0.0f, 3.0f, 0.0f};
    const engine::Vector3 to{0.0f, 1.5f, 36.0f};
    game::KillCam* killCam = nullptr;
    engine::Camera* level = nullptr;
    engine::SceneObject* bullet = nullptr;
};

TEST_F(KillCamTest, FollowsTheBulletSlowlyThenGivesTheFiringPositionBackOnWholeFrames) {
    // Taken before the shot, to be compared with the camera's pose once the view has come back.
    const engine::Vector3 eye = level->GetTransform().Position();
    const engine::Quaternion turn = level->GetTransform().Rotation();
    Fire();
    Frames(1);
    ASSERT_TRUE(killCam->IsPlaying());
    EXPECT_FLOAT_EQ(TimeScale(), game::KillCam::SlowTimeScale);
    EXPECT_FALSE(level->IsDrawn());
    EXPECT_EQ(engine::Camera::Main(), level) << "the level's camera stays the one aimed through";
    ASSERT_NE(killCam->ViewCamera(), nullptr);
    EXPECT_TRUE(killCam->ViewCamera()->IsActiveAndEnabled());
    EXPECT_TRUE(Shown("Screens/KillCam/View"));
    EXPECT_FLOAT_EQ(HudAlpha(), 0.0f) << "the scope and the HUD belong to the firing position";

    // The view trails the bullet, looking down its path.
    bullet->GetTransform().SetPosition(from + (to - from) * 0.5f);
    Frames(1);
    const engine::Vector3 at = killCam->ViewCamera()->GetTransform().Position();
    EXPECT_LT(at.z, 18.0f) << "behind the bullet";
    EXPECT_GT(at.z, 10.0f) << "following it";

    // It arrives; the view holds on the hit for HoldSeconds of game time, then comes back.
    bullet->GetTransform().SetPosition(to);
    // Switching the bullet off at the end of its path plays the part of the hit.
    bullet->SetActive(false);
    // Counts frames from the hit on. The limit of 1000 is shared by both loops, so a kill cam that
    // never ends fails the test instead of hanging it.
    int frames = 0;
    while (killCam->IsPlaying() && frames < 1000) {
        Frames(1);
        ++frames;
    }
    ASSERT_FALSE(killCam->IsPlaying());
    EXPECT_NEAR(static_cast<float>(frames) * kFrame * game::KillCam::SlowTimeScale, game::KillCam::HoldSeconds, 0.011f);
    EXPECT_TRUE(level->IsDrawn());
    EXPECT_FALSE(killCam->ViewCamera()->IsActiveAndEnabled());
    EXPECT_FALSE(Shown("Screens/KillCam/View"));
    EXPECT_FLOAT_EQ(HudAlpha(), 1.0f);
    // Normal speed may return some frames after the view does, so the slow frames go on being
    // counted here.
    while (TimeScale() != 1.0f && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    // Every frame since the shot ran slow (the two before the loop too); together they add
    // up to whole normal frames.
    EXPECT_EQ((frames + 2) % game::KillCam::SlowFrameRatio, 0) << frames + 2 << " slow frames";
    EXPECT_TRUE(engine::NearlyEqual(level->GetTransform().Position(), eye)) << "the firing position moved";
    // The dot product of two unit quaternions is 1 when they are equal.
    EXPECT_NEAR(glm::dot(level->GetTransform().Rotation(), turn), 1.0f, 1e-5f) << "the aim turned";
}

TEST_F(KillCamTest, ATapSkipsIt) {
    Fire();
    Frames(3);
    ASSERT_TRUE(killCam->IsPlaying());
    Tap("Screens/KillCam/View/SkipArea");
    EXPECT_FALSE(killCam->IsPlaying());
    EXPECT_TRUE(level->IsDrawn());
    // One full ratio of frames is enough for a slow stretch cut short by the tap to fill up its
    // last whole normal frame.
    Frames(game::KillCam::SlowFrameRatio);
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
}

TEST_F(KillCamTest, TheSettingOrAHeadlessRunLeavesItOut) {
    game::GameSettings::Set(game::ESetting::KillCam, false, World());
    Fire();
    Frames(1);
    EXPECT_FALSE(killCam->IsPlaying()) << "switched off by the player";
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    EXPECT_TRUE(level->IsDrawn());

    // The setting goes back on first, so that only the override can hold back the second shot.
    game::GameSettings::Set(game::ESetting::KillCam, true, World());
    game::GameSettings::SetKillCamOverride(false);
    Fire();
    Frames(1);
    EXPECT_FALSE(killCam->IsPlaying()) << "left out of a run that did not ask for it";
}

TEST_F(KillCamTest, ADefeatEndsItAndKeepsTheGameStopped) {
    Fire();
    Frames(2);
    ASSERT_TRUE(killCam->IsPlaying());
    // The defeat arrives while time is slowed, so ending the kill cam must leave the scale at 0
    // rather than put it back to 1.
    game::UINavigation::Current()->ShowDefeatWindow("YOU'VE BEEN KILLED");
    Frames(2);
    EXPECT_FALSE(killCam->IsPlaying());
    EXPECT_TRUE(level->IsDrawn());
    EXPECT_FLOAT_EQ(TimeScale(), 0.0f) << "the defeat's stop is not the kill cam's to undo";
}

}  // namespace
}  // namespace screenstest
