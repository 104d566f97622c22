/*
 * Drives a World's SceneManager through immediate, blocking and background loads and checks on
 * which frame a new scene takes over. A load first prepares a copy of the scene, on the worker or
 * on the main thread, and a later world.Step switches to it at the end of the frame, provided
 * activation is allowed. Tests that count frames to the switch first wait until the copy is
 * prepared, which keeps the worker's speed out of the result. A background load that fails goes
 * through the same steps but ends with an error on its operation and the running scene still in
 * place. The last tests hook into preparation itself, choosing objects to leave out before the
 * build or discarding them after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "support/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "TestComponents.h"

using engine::SceneLoadOperation;
using engine::SceneManager;
using engine::World;
using namespace scenetest;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "engine/scene/content";

// Every case runs twice: with the loader's worker thread, and without threads (the web build),
// where a background load is prepared on the main thread and must still switch on the same
// frames, held back until released.
class SceneManagerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The setting is static and so holds for the whole process. It is made before any load
        // starts, though world and manager are already constructed by now.
        engine::Threads::SetEnabled(GetParam());
        RegisterTestTypes();
        manager.SetContent(std::make_shared<engine::ContentLibrary>(kFixtures));
        // The position in this list is the build index: Menu 0, Fixture 1, Bad 2. Tests that load
        // by number depend on this order.
        manager.SetBuildList({{"Menu", "scenes/menu.json"}, {"Fixture", "scenes/fixture.json"}, {"Bad", "scenes/bad.json"}});
    }

    /// Steps frames until the load is prepared (the worker runs beside the frames).
    void StepUntilPrepared(SceneLoadOperation& op) {
        // Gives up after 500 frames with 2 ms of sleep each, so after a second or a little more,
        // where a stuck load would otherwise hang the run.
        for (int i = 0; i < 500 && !op.IsPrepared(); ++i) {
            world.Step(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // An ASSERT in a helper returns from the helper alone; the calling test goes on after the
        // failure.
        ASSERT_TRUE(op.IsPrepared());
    }

    // Puts threads back on for whatever tests follow in the same process.
    void TearDown() override { engine::Threads::SetEnabled(true); }

    World world;
    // Has to be declared after world, since members are initialised in order of declaration and
    // this one reads it.
    SceneManager& manager = world.GetModule<SceneManager>();
};

// Without the naming function the two variants would be listed as 0 and 1.
INSTANTIATE_TEST_SUITE_P(Threads, SceneManagerTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "WithWorker" : "WithoutThreads";
                         });

TEST_P(SceneManagerTest, LoadsByIndexAndByNameReplacingTheLoadedScene) {
    engine::Scene& menu = manager.LoadSceneNow(0);
    EXPECT_EQ(menu.Name(), "Menu");
    EXPECT_EQ(menu.BuildIndex(), 0);
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    EXPECT_EQ(menu.Find("Title")->GetComponent<TestPartner>()->created, 1) << "the new scene is awake";

    // This load removes the scene that menu refers to, so the reference must not be used from here
    // on.
    manager.LoadSceneNow("Fixture");
    EXPECT_EQ(world.ActiveScene().Name(), "Fixture");
    EXPECT_EQ(world.Scenes().size(), 1u) << "single-scene mode: the menu is gone";
    EXPECT_EQ(manager.BuildIndexOf("Fixture"), 1);
    // A name and an index outside the build list of three are both refused with an exception at
    // the call.
    EXPECT_THROW(manager.LoadSceneNow("Nowhere"), engine::ContentError);
    EXPECT_THROW(manager.LoadSceneNow(7), engine::ContentError);
}

TEST_P(SceneManagerTest, RefusedSceneLeavesTheRunningSceneAlone) {
    manager.LoadSceneNow("Menu");
    EXPECT_THROW(manager.LoadSceneNow("Bad"), engine::ContentError);
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    ASSERT_NE(world.ActiveScene().Find("Title"), nullptr);

    // Capturing starts before the load does, so the log entry is caught whenever it is written.
    engine::LogCapture log;
    // An immediate load can throw to its caller, a background one cannot. It still counts as
    // prepared and then done, and carries the reason in Error().
    auto op = manager.LoadSceneAsync("Bad");
    StepUntilPrepared(*op);
    world.Step(0.02f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Error().has_value());
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoSuchThing"));
}

TEST_P(SceneManagerTest, AsyncLoadHeldBackSwitchesOnlyWhenReleasedAndKeepsSurvivors) {
    engine::Scene& menu = manager.LoadSceneNow("Menu");
    engine::SceneObject& keeper = menu.CreateObject("Keeper");
    keeper.AddComponent<TestPartner>();
    // Without this the object would go with the menu when Fixture replaces it.
    world.KeepAcrossScenes(keeper);

    auto op = manager.LoadSceneAsync("Fixture");
    // Called before another frame is stepped, so the load has had no chance to switch yet.
    op->SetAllowSceneActivation(false);
    // Holds however far the worker has got, since 1 is reached only with the switch.
    EXPECT_LT(op->Progress(), 1.0f);
    StepUntilPrepared(*op);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f) << "prepared and held back";
    world.StepFrames(5, 0.02f);
    EXPECT_EQ(world.ActiveScene().Name(), "Menu") << "held back: no switch";
    EXPECT_FALSE(op->IsDone());

    op->SetAllowSceneActivation(true);
    world.Step(0.02f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(world.ActiveScene().Name(), "Fixture");
    // Once the load is done, Result points at the live scene itself, not at a copy.
    EXPECT_EQ(op->Result(), &world.ActiveScene());
    EXPECT_NE(world.PersistentScene().Find("Keeper"), nullptr) << "objects kept across scenes stay";
    EXPECT_EQ(manager.PendingLoads(), 0u);
}

TEST_P(SceneManagerTest, FramesWithALoadHeldBackAllocateNothing) {
    manager.LoadSceneNow("Menu");
    auto op = manager.LoadSceneAsync("Fixture");
    op->SetAllowSceneActivation(false);
    StepUntilPrepared(*op);
    // These two frames pass before counting starts, so one-time work just after preparation is not
    // charged to the thirty that are measured.
    world.StepFrames(2, 0.02f);
    // A level prepared ahead can wait through a whole level's frames; they must not pay for it.
    testsupport::AllocationCounter allocations;
    world.StepFrames(30, 0.02f);
    // Read before the load is released, because the switch itself is not part of what must be free
    // of allocations.
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    op->SetAllowSceneActivation(true);
    world.Step(0.02f);
    EXPECT_EQ(world.ActiveScene().Name(), "Fixture");
}

TEST_P(SceneManagerTest, ProgressIsReportedAsTheSceneIsBuilt) {
    auto op = manager.LoadSceneAsync("Fixture");
    // Starts below any real progress, so a first reading of 0 passes the comparison.
    float last = -1.0f;
    bool sawMiddle = false;
    for (int i = 0; i < 500 && !op->IsDone(); ++i) {
        // Read before the frame is stepped. The value after the last step is therefore not in last
        // and is checked separately below.
        const float p = op->Progress();
        EXPECT_GE(p, last) << "progress never goes back";
        sawMiddle = sawMiddle || (p > 0.0f && p < 1.0f);
        last = p;
        world.Step(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    // The worker may finish between two readings, so a middle value cannot be demanded; a last
    // reading of 0.9 or more is accepted in its place.
    EXPECT_TRUE(sawMiddle || last >= 0.9f);
}

TEST_P(SceneManagerTest, EveryLoadGivesAFreshCopy) {
    engine::Scene& first = manager.LoadSceneNow("Menu");
    auto* firstPartner = first.Find("Title")->GetComponent<TestPartner>();
    // A mark on this copy. The reloaded scene must show 1, the count its own component reaches,
    // and not 99.
    firstPartner->created = 99;
    // A Ref turns false once its object is gone. The raw pointer above cannot tell and must not be
    // used after the switch.
    engine::Ref<engine::SceneObject> oldTitle(*first.Find("Title"));

    auto op = manager.LoadSceneAsync("Menu");
    StepUntilPrepared(*op);
    world.Step(0.02f);
    ASSERT_TRUE(op->IsDone());
    EXPECT_FALSE(oldTitle) << "the old copy is gone";
    auto* partner = world.ActiveScene().Find("Title")->GetComponent<TestPartner>();
    EXPECT_EQ(partner->created, 1);
}

TEST_P(SceneManagerTest, SyncLoadFromInsideAFrameSwitchesAtTheEndOfThatFrame) {
    manager.LoadSceneNow("Menu");
    // LoadScene prepares within the call in both modes but leaves the switch to the end of the
    // next frame, whereas LoadSceneNow has switched by the time it returns.
    auto op = manager.LoadScene("Fixture");
    EXPECT_TRUE(op->IsPrepared());
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    world.Step(0.02f);
    EXPECT_EQ(world.ActiveScene().Name(), "Fixture");
}

}  // namespace

namespace {

// Starts a background load in its first update and, like the quickest machine, has it
// prepared before the frame goes on.
class QuickLoader : public engine::Component {
    LONGSHOT_COMPONENT(QuickLoader)
public:
    std::shared_ptr<SceneLoadOperation> op;
    // Empty, as the component is added from code and has no field to read from a scene file.
    static void DescribeFields(engine::FieldSet<QuickLoader>&) {}

protected:
    void OnUpdate() override {
        // op stays set after the first update, so later frames do not start another load.
        if (op) return;
        auto& scenes = GetWorld().GetModule<SceneManager>();
        op = scenes.LoadSceneAsync("Fixture");
        // Blocks inside the frame until the copy is ready. That makes the strictest case for the
        // rule that a load does not switch in the frame that started it.
        scenes.WaitUntilPrepared();
    }
};

TEST_P(SceneManagerTest, ABackgroundLoadStartedInAFrameSwitchesAtTheEndOfTheNextFrameHoweverQuickItsWorker) {
    manager.LoadSceneNow("Menu");
    QuickLoader& loader = world.ActiveScene().CreateObject("Loader").AddComponent<QuickLoader>();
    world.Step(0.02f);
    ASSERT_TRUE(loader.op);
    // Copied before the second step, because the loader lives in the menu and goes with it at the
    // switch, its op member included.
    std::shared_ptr<SceneLoadOperation> op = loader.op;
    ASSERT_TRUE(op->IsPrepared()) << "the worker finished inside the frame";
    EXPECT_FALSE(op->IsDone()) << "no switch in the frame that started it";
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    world.Step(0.02f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(world.ActiveScene().Name(), "Fixture");
}

TEST_P(SceneManagerTest, WaitingForPreparationMakesAnAsyncLoadTakeTheSameFramesEveryTime) {
    // A run on fixed frames: start the load, wait before each frame, and the switch always
    // comes at the end of the first frame after the start, however slow the worker is.
    manager.LoadSceneNow("Menu");
    // The runs load Fixture, Menu and Fixture again, so each replaces a scene other than its own.
    for (int run = 0; run < 3; ++run) {
        auto op = manager.LoadSceneAsync(run % 2 == 0 ? "Fixture" : "Menu");
        manager.WaitUntilPrepared();
        EXPECT_TRUE(op->IsPrepared());
        EXPECT_FALSE(op->IsDone()) << "preparing never switches by itself";
        world.Step(0.02f);
        EXPECT_TRUE(op->IsDone());
        EXPECT_EQ(world.ActiveScene().Name(), run % 2 == 0 ? "Fixture" : "Menu");
    }
    manager.WaitUntilPrepared();  // nothing pending: returns at once
    EXPECT_EQ(manager.PendingLoads(), 0u);
}

}  // namespace

TEST_P(SceneManagerTest, APreparationStepTrimsTheCopyBeforeTheSwitchAndNothingOfWhatItDroppedComesToLife) {
    manager.LoadSceneNow("Menu");
    // Written by the step, possibly on the worker, so it is read only after the load is known to
    // be prepared.
    std::thread::id stepThread;
    auto op = manager.LoadSceneAsync("Fixture", [&stepThread](engine::PreparedScene& scene) {
        stepThread = std::this_thread::get_id();
        for (const auto& root : scene.roots) {
            if (root->Name() == "Rig") scene.Discard(*root->Children().front());  // Rig/Pivot, a descendant
        }
        for (const auto& root : scene.roots) {
            if (root->Name() == "Backup") {
                scene.Discard(*root);  // a root
                // Discarding a root may change scene.roots, the very list this loop walks, so the
                // loop has to stop here.
                break;
            }
        }
    });
    op->SetAllowSceneActivation(false);
    StepUntilPrepared(*op);
    // One check covers both modes: with a worker the ids must differ, without threads they must be
    // equal.
    EXPECT_EQ(stepThread != std::this_thread::get_id(), GetParam())
        << "the step runs where the scene is prepared: on the worker when there is one";
    op->SetAllowSceneActivation(true);
    world.Step(0.02f);
    ASSERT_EQ(world.ActiveScene().Name(), "Fixture");
    engine::Scene& scene = world.ActiveScene();
    ASSERT_NE(scene.Find("Rig"), nullptr);
    EXPECT_TRUE(scene.Find("Rig")->Children().empty()) << "the dropped child went with its descendants";
    EXPECT_EQ(scene.Find("Backup"), nullptr);
    EXPECT_NE(scene.Find("Shell 1"), nullptr) << "what the step kept is all there";
}

TEST_P(SceneManagerTest, AStepThatThrowsFailsTheLoadAndDiscardRefusesObjectsNotOfThePreparedScene) {
    manager.LoadSceneNow("Menu");
    engine::SceneObject& title = *world.ActiveScene().Find("Title");
    // Belongs to no scene at all, unlike title, which belongs to the running one. Discard has to
    // refuse both.
    engine::SceneObject stray("Stray");
    bool refusedLive = false;
    bool refusedStray = false;
    // The step writes to locals of this test by reference, so they must stay alive until it has
    // run; the test waits for that below.
    auto op = manager.LoadSceneAsync("Fixture", [&](engine::PreparedScene& scene) {
        try {
            // The refusal is caught inside the step, since letting it out would fail the load
            // before the second object is tried.
            scene.Discard(title);
        } catch (const std::logic_error&) {
            refusedLive = true;
        }
        try {
            scene.Discard(stray);
        } catch (const std::logic_error&) {
            refusedStray = true;
        }
        // An exception that leaves the step becomes the operation's error and a log entry, and
        // does not reach the code that steps the frames.
        throw engine::ContentError("the step gave up");
    });
    engine::LogCapture log;  // the failed load is logged at the switch, as expected here
    StepUntilPrepared(*op);
    world.Step(0.02f);
    EXPECT_TRUE(refusedLive) << "an object of a running scene is not the step's to take";
    EXPECT_TRUE(refusedStray);
    EXPECT_TRUE(op->IsDone());
    ASSERT_TRUE(op->Error().has_value());
    EXPECT_NE(op->Error()->find("the step gave up"), std::string::npos);
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    EXPECT_NE(world.ActiveScene().Find("Title"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the step gave up"));
}

TEST_P(SceneManagerTest, ACopyPreparedWithoutSomeObjectsSwitchesWithoutThemAndItsStepSeesTheCopyAsBuilt) {
    manager.LoadSceneNow("Menu");
    std::thread::id leaveOutThread;
    // Starts as true so that the test fails if the step never runs.
    bool stepSawBackup = true;
    engine::SceneManager::Preparation preparation;
    preparation.leaveOut = [&leaveOutThread](const engine::SceneOutline& outline) {
        leaveOutThread = std::this_thread::get_id();
        // The object to leave out is found through the turret's partner reference, so the choice
        // rests on the outline alone, before any object exists.
        return outline.ReferencePaths("TestTurret", "partner");  // "Backup"
    };
    preparation.step = [&stepSawBackup](engine::PreparedScene& scene) {
        stepSawBackup = std::any_of(scene.roots.begin(), scene.roots.end(), [](const auto& r) { return r->Name() == "Backup"; });
    };
    // 1 is the build index of Fixture. The callbacks are moved in but still refer to locals of
    // this test, which must outlive the preparation.
    auto op = manager.LoadSceneAsync(1, std::move(preparation));
    op->SetAllowSceneActivation(false);
    StepUntilPrepared(*op);
    EXPECT_EQ(leaveOutThread != std::this_thread::get_id(), GetParam()) << "chosen where the copy is prepared";
    EXPECT_FALSE(stepSawBackup) << "the step comes after the build, which went without Backup";
    op->SetAllowSceneActivation(true);
    world.Step(0.02f);
    ASSERT_EQ(world.ActiveScene().Name(), "Fixture");
    EXPECT_EQ(world.ActiveScene().Find("Backup"), nullptr);
    ASSERT_NE(world.ActiveScene().Find("Rig"), nullptr);
    // The turret itself was built; only its reference to the left-out object is empty.
    EXPECT_EQ(world.ActiveScene().Find("Rig")->GetComponent<TestTurret>()->partner.Get(), nullptr);
}

TEST_P(SceneManagerTest, AChoiceOfObjectsToLeaveOutThatThrowsFailsTheLoadAndSaysWhy) {
    manager.LoadSceneNow("Menu");
    engine::SceneManager::Preparation preparation;
    // The return type has to be spelled out, because a body that only throws would be deduced to
    // return void.
    preparation.leaveOut = [](const engine::SceneOutline&) -> std::vector<std::string> {
        throw engine::ContentError("no plan for this copy");
    };
    auto op = manager.LoadSceneAsync("Fixture", std::move(preparation));
    engine::LogCapture log;  // the failed load is logged at the switch, as expected here
    StepUntilPrepared(*op);
    world.Step(0.02f);
    EXPECT_TRUE(op->IsDone());
    ASSERT_TRUE(op->Error().has_value());
    EXPECT_NE(op->Error()->find("no plan for this copy"), std::string::npos) << *op->Error();
    EXPECT_EQ(world.ActiveScene().Name(), "Menu") << "the running scene stays";
    // The manager keeps a record of the failure after the operation is done, with one entry for
    // this one load.
    ASSERT_EQ(manager.FailedLoads().size(), 1u);
}
