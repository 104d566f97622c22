// The rifle's state machine, scope and magazine, driven frame by frame.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GunRig.h"
#include "engine/core/EnumNames.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gun/GunTypes.h"

namespace guntest {
namespace {

using game::EGunState;

// --- The transition table ----------------------------------------------------------------------

struct TransitionCase {
    const char* name;
    std::function<void(GunRig&)> arrange;  // brings the gun into the "from" state
    // None marks the row that has to catch the start's instant reload still running; for it the
    // rig is started without settling.
    EGunState from;
    std::function<void(GunRig&)> act;  // the event, and the frames it needs
    EGunState to;
    int ammoAfter;  // -1: not checked
};

// The way down takes about 0.4 s, so two frames of 0.02 s leave the gun well inside ZoomingOut,
// with the magazine still full.
void ToZoomingOutFromZoomOut(GunRig& rig) {
    rig.ZoomUp();
    rig.gun->ZoomOut(1.0f);
    rig.Frames(2);
}

// Leaves one bullet in the magazine, not none: the rifle's capacity is cut to 1 and an instant
// reload fills the gun to that, so the next shot is the last. The three frames let the reload end
// and bring the gun back to Idle before the caller zooms.
void EmptyMagazine(GunRig& rig) {
    rig.rifle->Ammo = 1;
    rig.gun->ReloadAmmo(true);
    rig.Frames(3);
}

const std::vector<TransitionCase>& TransitionCases() {
    // The waits in the rows are each a little longer than the step they cover: 0.45 s for a zoom
    // of 0.4 s, 0.24 s for the recoil of 0.2 s, 1.05 s for the zoom-out delay of 1 s. The 0.7 s
    // that leads to Reloading is recoil plus zoom-out, 0.2 + 0.4, with 0.1 s to spare. Changing
    // one of those durations means changing the waits with it. The lambdas capture nothing, so a
    // row works on whatever rig it is given.
    static const std::vector<TransitionCase> cases = {
        {"instant reload of the start ends", [](GunRig&) {}, EGunState::None, [](GunRig& r) { r.Frames(5); },
         EGunState::Idle, 3},
        {"press in Idle", [](GunRig&) {}, EGunState::Idle, [](GunRig& r) { r.Press(); }, EGunState::ZoomingIn, 3},
        {"press in ZoomingOut with bullets left", ToZoomingOutFromZoomOut, EGunState::ZoomingOut,
         [](GunRig& r) { r.Press(); }, EGunState::ZoomingIn, 3},
        {"overlay fade-in completes", [](GunRig& r) { r.Press(); }, EGunState::ZoomingIn,
         [](GunRig& r) { r.Wait(0.45f); }, EGunState::Zoomed, 3},
        {"release in ZoomingIn", [](GunRig& r) { r.Press(); r.Frames(3); }, EGunState::ZoomingIn,
         [](GunRig& r) { r.Release(); }, EGunState::ZoomingOut, 3},
        {"release in Zoomed fires", [](GunRig& r) { r.ZoomUp(); }, EGunState::Zoomed,
         [](GunRig& r) { r.Release(); r.Frames(1); }, EGunState::Zoomed, 2},
        {"press in Zoomed is ignored", [](GunRig& r) { r.ZoomUp(); }, EGunState::Zoomed,
         [](GunRig& r) { r.Press(); r.Frames(2); }, EGunState::Zoomed, 3},
        {"delayed zoom-out fires", [](GunRig& r) { r.ZoomUp(); r.Release(); }, EGunState::Zoomed,
         [](GunRig& r) { r.Wait(1.05f); }, EGunState::ZoomingOut, 2},
        {"recoil of the last bullet completes", [](GunRig& r) { EmptyMagazine(r); r.ZoomUp(); r.Release(); },
         EGunState::Zoomed, [](GunRig& r) { r.Wait(0.24f); }, EGunState::ZoomingOut, 0},
        {"close-aim while Zoomed", [](GunRig& r) { r.ZoomUp(); }, EGunState::Zoomed,
         [](GunRig& r) { r.gun->TempZoomOut(); }, EGunState::ZoomingOut, 3},
        {"defeat window's ZoomOut(0) completes at once", [](GunRig& r) { r.ZoomUp(); }, EGunState::Zoomed,
         [](GunRig& r) { r.gun->ZoomOut(0.0f); r.Frames(1); }, EGunState::Idle, 3},
        {"zoom-out completes with bullets left", ToZoomingOutFromZoomOut, EGunState::ZoomingOut,
         [](GunRig& r) { r.Wait(0.45f); }, EGunState::Idle, 3},
        {"zoom-out completes with the magazine empty",
         [](GunRig& r) { EmptyMagazine(r); r.ZoomUp(); r.Release(); r.Wait(0.24f); }, EGunState::ZoomingOut,
         [](GunRig& r) { r.Wait(0.45f); }, EGunState::Reloading, 0},
        {"close-aim zoom-out completes with bullets left",
         [](GunRig& r) { r.ZoomUp(); r.gun->TempZoomOut(); }, EGunState::ZoomingOut,
         [](GunRig& r) { r.Wait(0.45f); }, EGunState::Idle, 3},
        {"press while Reloading is ignored",
         [](GunRig& r) { EmptyMagazine(r); r.ZoomUp(); r.Release(); r.Wait(0.7f); }, EGunState::Reloading,
         [](GunRig& r) { r.Press(); r.Frames(2); }, EGunState::Reloading, 0},
        {"reload animation ends", [](GunRig& r) { EmptyMagazine(r); r.ZoomUp(); r.Release(); r.Wait(0.7f); },
         EGunState::Reloading, [](GunRig& r) { r.Wait(1.1f); }, EGunState::Idle, 1},
        {"arsenal's instant reload", [](GunRig& r) { r.ZoomUp(); r.Release(); }, EGunState::Zoomed,
         [](GunRig& r) { r.gun->ReloadAmmo(true); r.Frames(3); }, EGunState::Idle, 3},
    };
    return cases;
}

TEST(GunTransitions, EveryRowOfTheTable) {
    for (const TransitionCase& c : TransitionCases()) {
        SCOPED_TRACE(c.name);
        // Each row gets a rig of its own, because rows change the rifle's capacity and leave
        // tweens and delays pending.
        GunRig rig;
        rig.Start(/*settle=*/c.from != EGunState::None);
        c.arrange(rig);
        // A wrong starting state makes the rest of the row meaningless, so this is an ASSERT; it
        // ends the whole test, and later rows do not run. The EXPECTs below let the loop go on.
        ASSERT_EQ(rig.State(), c.from) << engine::EnumName(rig.State());
        c.act(rig);
        EXPECT_EQ(rig.State(), c.to) << engine::EnumName(rig.State());
        if (c.ammoAfter >= 0) {
            EXPECT_EQ(rig.gun->Ammo(), c.ammoAfter);
        }
    }
}

// --- Edge cases -----------------------------------------------------------------------------

class GunStateTest : public ::testing::Test {
protected:
    // The rig is not started here, so a test can still change the rifle first; the reload at the
    // start then fills the magazine to the changed capacity.
    GunRig rig;
};

TEST_F(GunStateTest, PressInTheFirstFrameIsIgnored) {
    rig.Start(/*settle=*/false);
    rig.Press();
    EXPECT_EQ(rig.State(), EGunState::None);
    // The magazine is empty until the instant reload of the start has ended.
    EXPECT_TRUE(rig.gun->IsOutOfAmmo());
    rig.Frames(5);
    // Idle, not ZoomingIn: the early press is dropped rather than kept until the gun is ready.
    EXPECT_EQ(rig.State(), EGunState::Idle);
    EXPECT_NEAR(rig.camera->FieldOfView(), VerticalFovNormal, 1e-3f);
    EXPECT_FALSE(rig.aimScreen->Owner().ActiveSelf());
}

TEST_F(GunStateTest, ReleaseBeforeTheScopeIsUpFiresNothing) {
    rig.Start();
    int shots = 0;
    auto sub = rig.gun->OnShot.Subscribe([&] { ++shots; });
    rig.Press();
    // Less than the zoom-in takes, so the release arrives in ZoomingIn.
    rig.Wait(0.2f);
    rig.Release();
    rig.Wait(0.6f);
    EXPECT_EQ(rig.State(), EGunState::Idle);
    // In ZoomingIn a release does not even raise OnShot, unlike a release during the recoil, which
    // raises it without firing.
    EXPECT_EQ(shots, 0);
    EXPECT_EQ(rig.gun->Ammo(), 3);
    EXPECT_EQ(rig.haptics->MediumImpacts(), 0);
    EXPECT_EQ(rig.BulletsInFlight(), 0);
    EXPECT_NEAR(rig.camera->FieldOfView(), VerticalFovNormal, 1e-3f);
    EXPECT_FALSE(rig.aimScreen->Owner().ActiveSelf());
}

TEST_F(GunStateTest, ZoomScalesToTheProgressOfTheZoomItInterrupts) {
    rig.Start();
    rig.ZoomUp();
    rig.gun->ZoomOut(1.0f);
    // The tween starts in the next frame without moving; 6 more frames are 30 % of 0.4 s.
    rig.Frames(7);
    rig.Press();
    const float seconds = rig.SecondsUntil([&] { return rig.State() == EGunState::Zoomed; });
    // The scope had come 30 % of the way down (6 * 0.02 = 0.12 s of 0.4 s), so the way back up
    // takes 30 % of the full zoom-in. A zoom that ignored the progress would take the whole
    // duration.
    EXPECT_NEAR(seconds, 0.3f * rig.config.ZoomInDuration, 2.5f * FrameSeconds);
    EXPECT_NEAR(rig.camera->FieldOfView(), VerticalFovZoomed, 1e-3f);
}

TEST_F(GunStateTest, ZoomFromRestTakesTheFullDurationAndSwitchesTheWidgets) {
    rig.Start();
    rig.Press();
    const float seconds = rig.SecondsUntil([&] { return rig.State() == EGunState::Zoomed; });
    EXPECT_NEAR(seconds, rig.config.ZoomInDuration, 2.5f * FrameSeconds);
    EXPECT_NEAR(rig.camera->FieldOfView(), VerticalFovZoomed, 1e-3f);
    EXPECT_TRUE(rig.aimScreen->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(rig.aimScreen->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(rig.aimButton->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(rig.smallAim->Alpha(), 0.0f);
    // The two indicators swap: the scope's own is shown while it is up and the global one is
    // hidden.
    EXPECT_TRUE(rig.aimIndicator->ActiveSelf());
    EXPECT_FALSE(rig.globalIndicator->ActiveSelf());
}

TEST_F(GunStateTest, OneBulletMagazineGoesThroughRecoilZoomOutAndReload) {
    // This has to be set before Start, whose instant reload reads the capacity.
    rig.rifle->Ammo = 1;
    rig.Start();
    ASSERT_EQ(rig.gun->Ammo(), 1);
    rig.ZoomUp();
    std::vector<EGunState> seen;
    // Subscribing hands over the current value at once, here Zoomed; Skip(1) drops it so that the
    // list holds changes only.
    auto sub = rig.gun->State().Skip(1).Subscribe([&](EGunState s) { seen.push_back(s); });
    rig.Release();
    // The scope stays up until both recoil steps (0.1 s + 0.1 s) are over, well before the
    // 1 s zoom-out delay.
    const float down = rig.SecondsUntil([&] { return rig.State() != EGunState::Zoomed; });
    // SecondsUntil gives -1 when its time runs out, so the lower bound also catches a scope that
    // stays up. The small allowance is for rounding in the summed frame times.
    EXPECT_GE(down, 0.2f - 1e-4f);
    EXPECT_LE(down, 0.2f + 3 * FrameSeconds);
    EXPECT_EQ(rig.State(), EGunState::ZoomingOut);
    // The fire button is dimmed while the magazine is empty and turns white again once the reload
    // is done.
    EXPECT_EQ(rig.aimButton->GetColor().r, 0.5f);
    // The result can be dropped: if the second runs out, the state check that follows fails.
    rig.SecondsUntil([&] { return rig.State() == EGunState::Reloading; }, 1.0f);
    EXPECT_EQ(rig.State(), EGunState::Reloading);
    EXPECT_FALSE(rig.aimScreen->Owner().ActiveSelf());
    const float reload = rig.SecondsUntil([&] { return rig.State() == EGunState::Idle; });
    EXPECT_NEAR(reload, rig.rifle->Cooldown, 3 * FrameSeconds);
    EXPECT_EQ(rig.gun->Ammo(), 1);
    EXPECT_EQ(rig.aimButton->GetColor(), engine::Color::White());
    EXPECT_EQ(seen, (std::vector<EGunState>{EGunState::ZoomingOut, EGunState::Reloading, EGunState::Idle}));
}

TEST_F(GunStateTest, WithoutACameraTheLastBulletStillBringsTheScopeDown) {
    // The chosen level's camera is gone: nothing to aim or kick, but the recoil's time still
    // passes and its end takes the empty rifle to the reload, as with a camera.
    rig.rifle->Ammo = 1;
    rig.Start();
    rig.world.Destroy(rig.camera->Owner());
    // One frame lets the destruction take effect, so the zoom and the shot both run without a
    // camera.
    rig.Frames(1);
    rig.ZoomUp();
    rig.Release();
    EXPECT_EQ(rig.gun->Ammo(), 0);
    // The limit of 2 s is longer than the 1 s zoom-out delay on purpose: a scope brought down by
    // the delay instead of the recoil's end is then measured and fails the upper bound below.
    const float down = rig.SecondsUntil([&] { return rig.State() != EGunState::Zoomed; }, 2.0f);
    EXPECT_GE(down, 0.2f - 1e-4f) << "-1: the scope never came down";
    EXPECT_LE(down, 0.2f + 3 * FrameSeconds);
    EXPECT_EQ(rig.State(), EGunState::ZoomingOut);
    const float idle = rig.SecondsUntil([&] { return rig.State() == EGunState::Idle; }, 3.0f);
    EXPECT_GT(idle, 0.0f);
    EXPECT_EQ(rig.gun->Ammo(), 1);
}

TEST_F(GunStateTest, PressWithinTheZoomOutDelayKeepsTheScopeUp) {
    rig.Start();
    rig.ZoomUp();
    rig.Release();
    rig.Wait(0.5f);
    rig.Press();
    // This is 1.3 s after the first shot, whose zoom-out was due at 1.0 s; the press at 0.5 s has
    // cancelled it.
    rig.Wait(0.8f);  // past the first shot's delay
    EXPECT_EQ(rig.State(), EGunState::Zoomed);
    rig.Release();
    EXPECT_EQ(rig.gun->Ammo(), 1);
    // The second shot starts a delay of its own: still up at 0.9 s, on the way down at 1.1 s.
    rig.Wait(0.9f);
    EXPECT_EQ(rig.State(), EGunState::Zoomed);
    rig.Wait(0.2f);
    EXPECT_EQ(rig.State(), EGunState::ZoomingOut);
}

TEST_F(GunStateTest, ReleaseDuringRecoilRaisesOnShotWithoutFiring) {
    rig.Start();
    int shots = 0;
    auto sub = rig.gun->OnShot.Subscribe([&] { ++shots; });
    rig.ZoomUp();
    rig.Release();
    // Two frames are 0.04 s, well inside the 0.2 s recoil.
    rig.Frames(2);
    rig.Press();
    rig.Release();
    // OnShot counts releases with the scope up, not bullets: two are raised, while ammo, haptics
    // and bullets in flight show a single shot.
    EXPECT_EQ(shots, 2);
    EXPECT_EQ(rig.gun->Ammo(), 2);
    EXPECT_EQ(rig.haptics->MediumImpacts(), 1);
    EXPECT_EQ(rig.BulletsInFlight(), 1);
}

TEST_F(GunStateTest, InstantZoomOutWithAnEmptyMagazineGoesOnToReloading) {
    rig.rifle->Ammo = 1;
    rig.Start();
    rig.ZoomUp();
    rig.Release();
    // The recoil has ended at 0.2 s and the zoom-out of the empty rifle has begun, so the instant
    // zoom-out interrupts one already under way.
    rig.Wait(0.26f);
    ASSERT_EQ(rig.State(), EGunState::ZoomingOut);
    rig.gun->ZoomOut(0.0f);
    rig.Frames(1);
    // Cutting the zoom-out short must not skip what follows it: an empty magazine leads to
    // Reloading, not to Idle.
    EXPECT_EQ(rig.State(), EGunState::Reloading);
    EXPECT_NEAR(rig.camera->FieldOfView(), VerticalFovNormal, 1e-3f);
    EXPECT_FALSE(rig.aimScreen->Owner().ActiveSelf());
    rig.Wait(1.1f);
    EXPECT_EQ(rig.State(), EGunState::Idle);
    EXPECT_EQ(rig.gun->Ammo(), 1);
}

TEST_F(GunStateTest, NothingMovesAfterTheReloadSignal) {
    rig.Start();
    int shots = 0;
    auto sub = rig.gun->OnShot.Subscribe([&] { ++shots; });
    rig.ZoomUp();
    rig.Release();  // a delayed zoom-out is now pending
    rig.Frames(1);
    rig.gameController.reload.Raise();
    // The gun lets go of the signal itself when it is raised, so a second raise would not reach
    // it.
    EXPECT_EQ(rig.gameController.reload.SubscriberCount(), 0u);
    // The values are taken one frame after the shot, with the recoil still running; finding the
    // same ones later shows that the tween stopped where it was instead of finishing.
    const float fov = rig.camera->FieldOfView();
    const engine::Quaternion cameraRotation = rig.camera->GetTransform().LocalRotation();
    const int haptics = rig.haptics->MediumImpacts();

    // Longer than the 1 s delay, so the pending zoom-out would have come due.
    rig.Wait(1.5f);
    rig.Press();
    rig.Frames(2);
    rig.Release();
    rig.gun->TempZoomOut();
    rig.gun->ZoomOut(1.0f);
    rig.Wait(1.0f);

    // Zoomed is simply the state at the signal: neither the delay, nor the press and release, nor
    // the two direct zoom-out calls have moved it.
    EXPECT_EQ(rig.State(), EGunState::Zoomed);
    EXPECT_EQ(rig.camera->FieldOfView(), fov);
    EXPECT_TRUE(engine::Angles::SameRotation(rig.camera->GetTransform().LocalRotation(), cameraRotation, 0.1f));
    EXPECT_EQ(rig.gun->Ammo(), 2);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(rig.haptics->MediumImpacts(), haptics);
    EXPECT_TRUE(rig.aimScreen->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(rig.aimButton->Alpha(), 0.0f);
}

// The close-aim button interrupting the zoom-out after the last bullet must not leave an
// empty rifle that ignores every press.
TEST(GunCloseAimRecovery, LastBulletAlwaysEndsInAFullMagazine) {
    struct Case {
        const char* name;
        float closeAimAfter;  // seconds after the last shot
    };
    // The recoil ends 0.2 s after the shot and the zoom-out about 0.4 s later, so 0.06 s falls in
    // the first and 0.3 s in the second.
    const Case cases[] = {
        {"during the recoil", 0.06f},
        {"during the zoom-out that follows the recoil", 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GunRig rig;
        rig.rifle->Ammo = 1;
        rig.Start();
        rig.ZoomUp();
        int reloadings = 0;
        auto sub = rig.gun->State().Skip(1).Subscribe([&](EGunState s) {
            if (s == EGunState::Reloading) ++reloadings;
        });
        rig.Release();
        rig.Wait(c.closeAimAfter);
        rig.gun->TempZoomOut();
        const float idle = rig.SecondsUntil([&] { return rig.State() == EGunState::Idle; }, 5.0f);
        ASSERT_GT(idle, 0.0f);
        EXPECT_EQ(rig.gun->Ammo(), 1);
        // Exactly one: the interrupted zoom-out must not lose the reload, and the two zoom-outs
        // must not start it twice.
        EXPECT_EQ(reloadings, 1);
        // Being Idle with a bullet is not enough; the press shows that the rifle answers again.
        rig.Press();
        EXPECT_EQ(rig.State(), EGunState::ZoomingIn);
    }
}

TEST_F(GunStateTest, MoveButtonsFadeWithTheCloseAimAndOutOnRelease) {
    rig.Start();
    // The buttons start hidden so that the full alpha checked below can only come from the
    // close-aim's fade.
    rig.moveA->SetAlpha(0.0f);
    rig.moveB->SetAlpha(0.0f);
    rig.ZoomUp();
    rig.gun->TempZoomOut();
    rig.Wait(0.5f);
    EXPECT_FLOAT_EQ(rig.moveA->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(rig.moveB->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(rig.smallAim->Alpha(), 1.0f);
    EXPECT_EQ(rig.State(), EGunState::Idle);
    rig.Press();
    rig.Frames(2);
    // The release comes while the scope is still rising, so this covers the way down without a
    // shot.
    rig.Release();
    rig.Frames(2);
    EXPECT_FLOAT_EQ(rig.moveA->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(rig.aimButton->Alpha(), 1.0f);
}

TEST_F(GunStateTest, CurrentIsTheInitialisedGunUntilItIsDestroyed) {
    rig.Start();
    EXPECT_EQ(game::GunController::Current(), rig.gun);
    rig.world.Destroy(rig.gun->Owner());
    // Current is cleared when the destruction is carried out, which the extra frame allows for.
    rig.Frames(1);
    EXPECT_EQ(game::GunController::Current(), nullptr);
}

TEST(GunTypes, GunControllerIsRegisteredWithItsAuthoredFields) {
    game::RegisterGunTypes();
    const engine::ComponentType* type = engine::ComponentRegistry::Find("GunController");
    ASSERT_NE(type, nullptr);
    // The fields are looked up by their names as text, so renaming a registered one compiles but
    // fails here.
    for (const char* field : {"_aimScreen", "_aimButton", "_moveButtons", "_smallAim", "_bulletTemplate",
                              "_agentParticles"}) {
        EXPECT_NE(type->FindField(field), nullptr) << field;
    }
}

}  // namespace
}  // namespace guntest
