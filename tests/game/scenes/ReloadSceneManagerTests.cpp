#include <ostream>
#include <string>

#include "ScenesTestSupport.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameController.h"
#include "game/scenes/ReloadSceneManager.h"

using game::ReloadSceneManager;
using namespace scenestest;

namespace {

constexpr double Tolerance = 1e-4;  // float frame deltas summed into a double clock

class ReloadSceneManagerTest : public ScenesFixture {
protected:
    engine::Image* Patch() {
        engine::SceneObject* object = Find("Canvas/BlackPatch");
        return object != nullptr ? object->GetComponent<engine::Image>() : nullptr;
    }
    SceneMarker* Marker() { return Find("Reloader")->GetComponent<SceneMarker>(); }
    /// Presses and releases the middle of the screen; true if the game element under the
    /// patch got the press.
    bool PressReachesGame() {
        auto* button = Find("Canvas/GameButton")->GetComponent<PressRecorder>();
        const int before = button->presses;
        auto& events = world.GetModule<engine::EventSystem>();
        events.PointerDown(0, {400.0f, 300.0f});
        events.PointerUp(0, {400.0f, 300.0f});
        events.Process();
        return button->presses == before + 1;
    }
    /// Loads `scene`, runs its first frame and waits for its preload, then lets the
    /// patch's fade-out finish.
    void StartPlaying(const std::string& scene) {
        manager.LoadSceneNow(scene);
        Step();
        ASSERT_NE(ReloadSceneManager::Current(), nullptr);
        StepUntilPrepared(*ReloadSceneManager::Current()->preloadingNextScene);
        world.StepFrames(30, Frame);
    }
    /// Steps frames until the copy holding `old` is gone; returns the real seconds from
    /// `since` to the end of the frame that switched, or -1 if no switch came.
    double StepUntilSwitched(const engine::Ref<ReloadSceneManager>& old, double since) {
        for (int i = 0; i < 100; ++i) {
            Step();
            if (!old) return Now() - since;
        }
        return -1.0;
    }
};

TEST_F(ReloadSceneManagerTest, PatchCoversTheStartThenFadesOutWhileTheNextCopyPreloads) {
    manager.LoadSceneNow("Game");
    engine::Image* patch = Patch();
    ASSERT_NE(patch, nullptr);
    ASSERT_FALSE(patch->Owner().ActiveSelf()) << "fixture: the patch is authored inactive and transparent";

    Step();
    ReloadSceneManager* reloader = ReloadSceneManager::Current();
    ASSERT_NE(reloader, nullptr);
    EXPECT_EQ(reloader->blackPatch.Get(), patch);
    ASSERT_TRUE(reloader->preloadingNextScene);
    EXPECT_EQ(reloader->preloadingNextScene->SceneName(), "Game") << "the active scene, by name";
    EXPECT_FALSE(reloader->preloadingNextScene->AllowSceneActivation()) << "held back";
    EXPECT_TRUE(patch->Owner().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(patch->Alpha(), 1.0f) << "opaque on the first frame";
    EXPECT_TRUE(patch->RaycastTarget());

    // The real-time wait ends on the first frame at or past 0.15 s, and the scaled fade
    // then takes 20 frames: at 0.02 s frames the patch is gone one frame after 0.55 s.
    const double start = Now();
    double fadeStart = -1.0;
    double gone = -1.0;
    float lastAlpha = 1.0f;
    for (int i = 0; i < 50 && gone < 0.0; ++i) {
        Step();
        const double t = Now() - start;
        if (!patch->Owner().ActiveSelf()) {
            gone = t;
            EXPECT_FLOAT_EQ(patch->Alpha(), 0.0f);
            break;
        }
        if (fadeStart < 0.0 && !patch->RaycastTarget()) fadeStart = t;
        if (fadeStart < 0.0) {
            EXPECT_FLOAT_EQ(patch->Alpha(), 1.0f) << "covered at t = " << t;
        } else {
            EXPECT_LE(patch->Alpha(), lastAlpha) << "fading out at t = " << t;
        }
        lastAlpha = patch->Alpha();
    }
    EXPECT_GE(fadeStart, ReloadSceneManager::UnFadeDelaySeconds - Tolerance);
    EXPECT_LE(fadeStart, ReloadSceneManager::UnFadeDelaySeconds + Frame + Tolerance);
    EXPECT_GE(gone, 0.55 - Tolerance);
    EXPECT_LE(gone, 0.55 + Frame + Tolerance) << "one frame of slack for the 0.15 s wait rounded up to frames";

    // The preloaded copy stays held back however long the scene plays.
    engine::Ref<SceneMarker> marker(Marker());
    StepUntilPrepared(*reloader->preloadingNextScene);
    world.StepFrames(10, Frame);
    EXPECT_TRUE(marker) << "no switch without a reload";
    EXPECT_EQ(ReloadSceneManager::Current(), reloader);
    EXPECT_FLOAT_EQ(reloader->preloadingNextScene->Progress(), 0.9f);
}

TEST_F(ReloadSceneManagerTest, PointerInputReachesTheGameFromTheStartOfTheFadeOut) {
    manager.LoadSceneNow("Game");
    Step();
    engine::Image* patch = Patch();
    bool delivered = false;
    for (int i = 0; i < 30 && !delivered; ++i) {
        const bool blocking = patch->RaycastTarget();
        delivered = PressReachesGame();
        EXPECT_EQ(delivered, !blocking) << "frame " << i;
        if (delivered) {
            EXPECT_TRUE(patch->Owner().ActiveInHierarchy()) << "the patch is still fading";
            EXPECT_GT(patch->Alpha(), 0.5f) << "the fade-out has only just started";
        }
        Step();
    }
    EXPECT_TRUE(delivered);
}

struct ReloadCase {
    const char* scene;
    bool hasPatch;
    friend void PrintTo(const ReloadCase& c, std::ostream* out) { *out << c.scene; }
};

class ReloadWhilePausedTest : public ReloadSceneManagerTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadWhilePausedTest, SwitchesToAFreshCopyAfterRealDelay) {
    const ReloadCase& c = GetParam();
    StartPlaying(c.scene);
    engine::Ref<ReloadSceneManager> old(ReloadSceneManager::Current());
    const int oldSerial = Marker()->serial;
    const int createdBefore = SceneMarker::created;

    world.GetClock().SetTimeScale(0.0f);  // as after a defeat
    const double requested = Now();
    old->ReloadScene();
    if (c.hasPatch) {
        engine::Image* patch = Patch();
        EXPECT_TRUE(patch->Owner().ActiveInHierarchy());
        EXPECT_TRUE(patch->RaycastTarget()) << "the player can no longer touch the game";
        EXPECT_FALSE(PressReachesGame());
    }

    const double switchedAfter = StepUntilSwitched(old, requested);
    EXPECT_GE(switchedAfter, ReloadSceneManager::ReloadDelaySeconds - Tolerance);
    EXPECT_LE(switchedAfter, ReloadSceneManager::ReloadDelaySeconds + Frame + Tolerance)
        << "one frame of slack: 20 float frames of 0.02 s fall just short of 0.4 s";

    EXPECT_EQ(world.ActiveScene().Name(), c.scene);
    EXPECT_EQ(world.Scenes().size(), 1u) << "single-scene mode";
    ASSERT_NE(ReloadSceneManager::Current(), nullptr);
    EXPECT_EQ(&ReloadSceneManager::Current()->Owner().GetTransform().Root().Owner(), Find("Reloader"));
    EXPECT_NE(Marker()->serial, oldSerial) << "a fresh copy";
    EXPECT_EQ(SceneMarker::created, createdBefore + 1);
    EXPECT_FLOAT_EQ(world.GetClock().TimeScale(), 0.0f) << "the time scale is the caller's business";

    // The new copy preloads the next one again on its first frame.
    Step();
    ASSERT_TRUE(ReloadSceneManager::Current()->preloadingNextScene);
    EXPECT_FALSE(ReloadSceneManager::Current()->preloadingNextScene->AllowSceneActivation());
    if (c.hasPatch) {
        EXPECT_TRUE(Patch()->Owner().ActiveInHierarchy());
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReloadWhilePausedTest,
                         ::testing::Values(ReloadCase{"Game", true}, ReloadCase{"GameBare", false}),
                         [](const ::testing::TestParamInfo<ReloadCase>& param) { return std::string(param.param.scene); });

TEST_F(ReloadSceneManagerTest, TheLevelRunControllersReloadSwitchesToAFreshCopyAtFullSpeed) {
    // The result windows' buttons end in GameController::ReloadScene, which must hand the
    // switch to the scene reloader and undo the defeat window's pause.
    StartPlaying("Game");
    engine::Ref<ReloadSceneManager> old(ReloadSceneManager::Current());
    const int oldSerial = Marker()->serial;
    game::GameController controller;
    world.GetClock().SetTimeScale(0.0f);

    const double requested = Now();
    controller.ReloadScene();

    EXPECT_FLOAT_EQ(world.GetClock().TimeScale(), 1.0f);
    const double switchedAfter = StepUntilSwitched(old, requested);
    EXPECT_GE(switchedAfter, ReloadSceneManager::ReloadDelaySeconds - Tolerance) << "-1: no switch came";
    EXPECT_NE(Marker()->serial, oldSerial) << "a fresh copy";
}

TEST_F(ReloadSceneManagerTest, SecondReloadBeforeTheSwitchSwitchesOnce) {
    StartPlaying("Game");
    engine::Ref<ReloadSceneManager> old(ReloadSceneManager::Current());
    const int createdBefore = SceneMarker::created;

    const double requested = Now();
    old->ReloadScene();
    world.StepFrames(10, Frame);
    const float alphaMidway = Patch()->Alpha();
    EXPECT_GT(alphaMidway, 0.0f);
    EXPECT_LT(alphaMidway, 1.0f);
    ASSERT_TRUE(old) << "no switch before the 0.4 s wait";
    old->ReloadScene();
    EXPECT_TRUE(Patch()->RaycastTarget());

    const double switchedAfter = StepUntilSwitched(old, requested);
    EXPECT_GE(switchedAfter, ReloadSceneManager::ReloadDelaySeconds - Tolerance) << "the first wait decides";
    EXPECT_LE(switchedAfter, ReloadSceneManager::ReloadDelaySeconds + Frame + Tolerance);
    EXPECT_EQ(SceneMarker::created, createdBefore + 1);

    // Well past the second request's wait: the new copy stays, its own preload held back.
    engine::Ref<SceneMarker> marker(Marker());
    Step();  // the new copy's first frame starts its own preload
    ASSERT_TRUE(ReloadSceneManager::Current()->preloadingNextScene);
    StepUntilPrepared(*ReloadSceneManager::Current()->preloadingNextScene);
    world.StepFrames(30, Frame);
    EXPECT_TRUE(marker) << "switched once";
    EXPECT_EQ(SceneMarker::created, createdBefore + 1);
    EXPECT_FALSE(ReloadSceneManager::Current()->preloadingNextScene->AllowSceneActivation());
}

// A reload asked for while the patch still covers the start (before the fade-out) or while
// it fades out: the replaced fade must neither uncover nor hide the patch before the switch.
class EarlyReloadTest : public ReloadSceneManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EarlyReloadTest, PatchStaysUpUntilTheSwitch) {
    const bool duringFadeOut = GetParam();
    manager.LoadSceneNow("Game");
    Step();
    engine::Image* patch = Patch();
    if (duringFadeOut) {
        for (int i = 0; i < 30 && patch->RaycastTarget(); ++i) Step();
        world.StepFrames(5, Frame);
        ASSERT_TRUE(patch->Owner().ActiveInHierarchy());
        ASSERT_LT(patch->Alpha(), 1.0f) << "fading out";
    }
    engine::Ref<ReloadSceneManager> old(ReloadSceneManager::Current());

    old->ReloadScene();
    // The preload may not be ready after 0.4 s; then the switch waits for it.
    float lastAlpha = patch->Alpha();
    for (int i = 0; i < 1000 && old; ++i) {
        EXPECT_TRUE(patch->Owner().ActiveInHierarchy()) << "frame " << i;
        EXPECT_TRUE(patch->RaycastTarget()) << "frame " << i;
        EXPECT_GE(patch->Alpha(), lastAlpha) << "frame " << i;
        lastAlpha = patch->Alpha();
        Step();
        if (old) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(old) << "switched";
}

INSTANTIATE_TEST_SUITE_P(Timing, EarlyReloadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "DuringFadeOut" : "WhileCovered"; });

}  // namespace

namespace {

/// Requests a reload of the current copy and steps frames as a run on fixed frames does
/// (waiting for preparation before each) until the switch: the frames it took, -1 for none.
int FixedFramesToSwitch(engine::World& world, engine::SceneManager& manager, float frame) {
    engine::Ref<ReloadSceneManager> old(ReloadSceneManager::Current());
    old->ReloadScene();
    for (int i = 1; i <= 200; ++i) {
        manager.WaitUntilPrepared();
        world.Step(frame);
        if (!old) return i;
    }
    return -1;
}

}  // namespace

// A run on fixed frames does not wait before its frames for the level's next copy, which is
// held back: the worker prepares it beside them. The frame that releases it waits instead, so
// the switch comes at the same frame however late the worker is.
TEST_F(ReloadSceneManagerTest, OnFixedFramesTheHeldBackCopyIsWaitedForOnlyWhenReleased) {
    // First the worker done long before the reload.
    manager.LoadSceneNow("Game");
    manager.WaitUntilPrepared();
    Step();
    StepUntilPrepared(*ReloadSceneManager::Current()->preloadingNextScene);
    const int readyEarly = FixedFramesToSwitch(world, manager, Frame);
    ASSERT_GT(readyEarly, 0);

    // Then a worker held at its first gate while the scene plays on fixed frames, let go
    // only once the release has come.
    LoadGate::Arm();
    manager.WaitUntilPrepared();
    Step();  // the new copy's first frame starts its preload
    ReloadSceneManager* reloader = ReloadSceneManager::Current();
    ASSERT_NE(reloader, nullptr);
    ASSERT_TRUE(LoadGate::WaitUntilReached(1));
    for (int i = 0; i < 20; ++i) {
        manager.WaitUntilPrepared();  // returns at once: the copy is held back
        Step();
    }
    EXPECT_FALSE(reloader->preloadingNextScene->IsPrepared()) << "the frames did not wait for it";
    std::thread late([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        LoadGate::Disarm();
    });
    const int preparedLate = FixedFramesToSwitch(world, manager, Frame);
    late.join();
    EXPECT_EQ(preparedLate, readyEarly) << "the same frames from the request to the switch";
    EXPECT_EQ(world.ActiveScene().Name(), "Game");
}
