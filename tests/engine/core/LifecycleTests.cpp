/*
 * Builds small scenes in a World, moves them through awakening, frames and unloading, and compares
 * the journal with the exact lines expected. Recorder components write that journal as their steps
 * run, so a missing, extra or misplaced step fails the comparison. The journal is one static list
 * shared by the whole test program, which is why tests clear it before the stretch they want to
 * check. The usual order is to build the scene, awaken it, clear the journal, step, then compare.
 * Small components defined between the tests cause the special cases: throwing, spawning, or
 * destroying and deactivating objects from inside a step.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "Recorder.h"

using engine::Component;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::World;
using enginetest::Journal;
using enginetest::Recorder;
using Lines = std::vector<std::string>;

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    // The journal outlives each test, so lines left by an earlier one would otherwise show up in
    // the first comparison here.
    void SetUp() override { Journal().clear(); }

    Recorder& AddRecorder(SceneObject& object, const std::string& label) {
        return object.AddComponent<Recorder>(label);
    }

    World world;
    // Must stay declared after world: members initialize in declaration order, and this
    // initializer already calls into it.
    engine::Scene& scene = world.CreateScene("Test");
};

TEST_F(LifecycleTest, LoadedSceneRunsCreateEnableThenStartBeforeFirstUpdate) {
    auto& a = scene.CreateObject("A");
    AddRecorder(a, "a");
    AddRecorder(a.CreateChild("B"), "b");
    EXPECT_TRUE(Journal().empty()) << "nothing runs while the scene is building";

    world.AwakeScene(scene);
    EXPECT_EQ(Journal(), (Lines{"a.Create", "a.Enable", "b.Create", "b.Enable"}));

    Journal().clear();
    world.Step(0.02f);
    // The passes go by step, not by object: both Starts come before the first Update, and both
    // Updates before the first LateUpdate.
    EXPECT_EQ(Journal(), (Lines{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));

    Journal().clear();
    world.Step(0.02f);
    EXPECT_EQ(Journal(), (Lines{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectLoadedInactiveIsCreatedOnlyAtFirstActivation) {
    auto& sleeper = scene.CreateObject("Sleeper");
    sleeper.SetActive(false);
    AddRecorder(sleeper, "s");
    world.AwakeScene(scene);
    world.StepFrames(3, 0.02f);
    EXPECT_TRUE(Journal().empty());

    sleeper.SetActive(true);
    // No frame runs in between, so creation and enabling happen inside SetActive itself.
    EXPECT_EQ(Journal(), (Lines{"s.Create", "s.Enable"}));
    sleeper.SetActive(false);
    sleeper.SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"s.Create", "s.Enable", "s.Disable", "s.Enable"})) << "creation runs once only";
}

TEST_F(LifecycleTest, ChildOfInactiveParentWakesWithTheParent) {
    auto& parent = scene.CreateObject("Parent");
    parent.SetActive(false);
    auto& child = parent.CreateChild("Child");
    AddRecorder(child, "c");
    world.AwakeScene(scene);
    // The two flags differ on purpose: the child's own flag stays true while the parent's state
    // makes it inactive in the hierarchy.
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());

    parent.SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"c.Create", "c.Enable"}));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotEnabledOrUpdated) {
    auto& object = scene.CreateObject("O");
    auto& r = AddRecorder(object, "r");
    // Switched off before the scene awakens, so only Create runs; Enable and Start are still owed
    // when the component is switched on later.
    r.SetEnabled(false);
    world.AwakeScene(scene);
    world.Step(0.02f);
    EXPECT_EQ(Journal(), (Lines{"r.Create"}));

    Journal().clear();
    r.SetEnabled(true);
    world.Step(0.02f);
    EXPECT_EQ(Journal(), (Lines{"r.Enable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedToLiveObjectStartsAtOnce) {
    world.AwakeScene(scene);
    auto& object = scene.CreateObject("Late");
    AddRecorder(object, "l");
    // Both lines are there without a Step, so adding to an active object in an awake scene runs
    // them inside AddComponent. Start is not among them; it belongs to the frame.
    EXPECT_EQ(Journal(), (Lines{"l.Create", "l.Enable"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
    auto& doomed = scene.CreateObject("Doomed");
    AddRecorder(doomed, "d");
    world.AwakeScene(scene);
    // After the Step below, doomed is a dangling reference, so only ref and a lookup by name may
    // be used to ask about the object.
    engine::Ref<SceneObject> ref(doomed);
    Journal().clear();

    world.Destroy(doomed);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    EXPECT_TRUE(doomed.IsBeingDestroyed());
    world.Step(0.02f);
    // A marked object still gets its whole frame, even its first Start, before Disable and Destroy
    // close it.
    EXPECT_EQ(Journal(), (Lines{"d.Start", "d.Update", "d.LateUpdate", "d.Disable", "d.Destroy"}));
    EXPECT_FALSE(ref) << "references turn empty once the object is gone";
    EXPECT_EQ(scene.Find("Doomed"), nullptr);

    Journal().clear();
    world.Step(0.02f);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    auto& object = scene.CreateObject("O");
    auto& r = AddRecorder(object, "r");
    world.AwakeScene(scene);
    world.Destroy(r);
    // The lookup hides the component as soon as it is marked, while the object's component list is
    // only checked as empty after the frame. The reference r must not be used past that Step.
    EXPECT_EQ(object.GetComponent<Recorder>(), nullptr) << "a component marked for destruction is not found";
    world.Step(0.02f);
    EXPECT_TRUE(object.Components().empty());
    EXPECT_NE(scene.Find("O"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyCountsScaledTime) {
    auto& object = scene.CreateObject("O");
    world.AwakeScene(scene);
    engine::Ref<SceneObject> ref(object);
    world.Destroy(object, 1.0f);
    world.GetClock().SetTimeScale(0.0f);
    // 100 frames of 0.1 s are 10 s unscaled, far past the 1 s delay, yet at scale 0 they add
    // nothing to it.
    world.StepFrames(100, 0.1f);
    EXPECT_TRUE(ref) << "no scaled time has passed";
    world.GetClock().SetTimeScale(1.0f);
    // Nine frames make 0.9 s, short of the delay, and two more make 1.1 s. Going past 1.0 s
    // instead of landing on it keeps float rounding from deciding the result.
    world.StepFrames(9, 0.1f);
    EXPECT_TRUE(ref);
    world.StepFrames(2, 0.1f);
    EXPECT_FALSE(ref);
}

class DestroysOther : public Component {
    LONGSHOT_COMPONENT(DestroysOther)
public:
    engine::Ref<SceneObject> other;

protected:
    void OnDestroy() override {
        // The reference turns empty if the other object went first, so it is tested before it is
        // followed.
        if (other) GetWorld().Destroy(*other);
    }
};

TEST_F(LifecycleTest, DestroyFromADestroyStepIsHandledInTheSameFrame) {
    auto& first = scene.CreateObject("First");
    auto& second = scene.CreateObject("Second");
    first.AddComponent<DestroysOther>().other = second;
    world.AwakeScene(scene);
    world.Destroy(first);
    // First's destroy step marks Second while the end of the frame is already being handled. A
    // single Step must leave no roots, so that handling has to pick up requests made while it
    // runs.
    world.Step(0.02f);
    EXPECT_TRUE(scene.RootObjects().empty());
}

TEST_F(LifecycleTest, UnloadingASceneDestroysItsComponents) {
    AddRecorder(scene.CreateObject("A"), "a");
    world.AwakeScene(scene);
    Journal().clear();
    world.UnloadScene(scene);
    // Unloading does not wait for the end of a frame: both steps have run by the time the call
    // returns.
    EXPECT_EQ(Journal(), (Lines{"a.Disable", "a.Destroy"}));
    EXPECT_FALSE(world.HasActiveScene());
}

TEST_F(LifecycleTest, ObjectsKeptAcrossScenesSurviveUnload) {
    auto& keeper = scene.CreateObject("Keeper");
    auto& r = AddRecorder(keeper, "k");
    world.AwakeScene(scene);
    world.KeepAcrossScenes(keeper);
    Journal().clear();
    world.UnloadScene(scene);
    EXPECT_TRUE(Journal().empty());

    auto& next = world.CreateScene("Next");
    world.AwakeScene(next);
    world.Step(0.02f);
    // The keeper no longer belongs to the unloaded scene, so r is still valid here. This was its
    // first frame, hence a count of 1.
    EXPECT_EQ(r.updates, 1);
    EXPECT_EQ(&world.ActiveScene(), &next);
}

class Throws : public Component {
    LONGSHOT_COMPONENT(Throws)
protected:
    void OnUpdate() override { throw std::runtime_error("boom"); }
};

TEST_F(LifecycleTest, ExceptionInAStepIsLoggedAndTheFrameGoesOn) {
    auto& object = scene.CreateObject("Bad");
    object.AddComponent<Throws>();
    auto& good = AddRecorder(scene.CreateObject("Good"), "g");
    world.AwakeScene(scene);

    LogCapture log;
    world.Step(0.02f);
    world.Step(0.02f);
    // Good was made after Bad, and still gets both updates, so the exception does not cut the pass
    // short.
    EXPECT_EQ(good.updates, 2);
    // One error for each of the two frames: a component that throws is not switched off and is
    // called again next frame.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Throws on 'Bad' OnUpdate failed: boom"));
}

class DeactivatesSelfOnCreate : public Component {
    LONGSHOT_COMPONENT(DeactivatesSelfOnCreate)
protected:
    void OnCreate() override { Owner().SetActive(false); }
};

TEST_F(LifecycleTest, ObjectDeactivatedDuringItsCreationIsNotEnabled) {
    auto& object = scene.CreateObject("O");
    object.AddComponent<DeactivatesSelfOnCreate>();
    AddRecorder(object, "r");
    world.AwakeScene(scene);
    world.Step(0.02f);
    EXPECT_TRUE(Journal().empty()) << "the second component waits for the object's next activation";
    object.SetActive(true);
    // This also shows that the first component's OnCreate does not run a second time; it would
    // switch the object off again before the recorder was created.
    EXPECT_EQ(Journal(), (Lines{"r.Create", "r.Enable"}));
}

class SpawnsOnUpdate : public Component {
    LONGSHOT_COMPONENT(SpawnsOnUpdate)
protected:
    void OnUpdate() override {
        // Without the flag each update would add another object, and the second frame's journal
        // would hold extra Create and Enable lines.
        if (!_spawned) {
            _spawned = true;
            Owner().GetScene()->CreateObject("Spawned").AddComponent<Recorder>("spawned");
        }
    }

private:
    bool _spawned = false;
};

TEST_F(LifecycleTest, ComponentMadeDuringUpdateStartsNextFrame) {
    scene.CreateObject("Spawner").AddComponent<SpawnsOnUpdate>();
    world.AwakeScene(scene);
    world.Step(0.02f);
    // Made in the update pass: created at once, but its first Start and Update wait for the next frame.
    EXPECT_EQ(Journal(), (Lines{"spawned.Create", "spawned.Enable"}));
    Journal().clear();
    world.Step(0.02f);
    EXPECT_EQ(Journal(), (Lines{"spawned.Start", "spawned.Update", "spawned.LateUpdate"}));
}

}  // namespace

namespace {

TEST_F(LifecycleTest, ObjectKeptAcrossScenesWhileItsSceneIsBuildingComesToLife) {
    auto& keeper = scene.CreateObject("Keeper");
    AddRecorder(keeper, "k");
    world.KeepAcrossScenes(keeper);
    // AwakeScene is never called in this test, so it is KeepAcrossScenes that runs these steps.
    EXPECT_EQ(Journal(), (Lines{"k.Create", "k.Enable"})) << "the surviving objects' scene is always awake";
}

class ReachesKeeperOnDestroy : public Component {
    LONGSHOT_COMPONENT(ReachesKeeperOnDestroy)
public:
    engine::Ref<Recorder> keeper;

protected:
    // Records whether the reference still holds at this moment, which shows which of the two
    // objects ended first.
    void OnDestroy() override { Journal().push_back(keeper ? "keeper alive" : "keeper gone"); }
};

TEST(WorldTeardown, SurvivingObjectsGoAfterEveryScene) {
    Journal().clear();
    {
        // A plain TEST with its own block, because the World must be destroyed before the journal
        // is compared. The fixture's world would live until after the test body.
        World world;
        engine::Scene& level = world.CreateScene("Level");
        world.AwakeScene(level);
        auto& keeper = world.PersistentScene().CreateObject("Keeper").AddComponent<Recorder>("k");
        // The level is awake, so the component is live before keeper is assigned. That is fine
        // because only its destroy step reads the reference.
        level.CreateObject("Level object").AddComponent<ReachesKeeperOnDestroy>().keeper = keeper;
        Journal().clear();
    }
    EXPECT_EQ(Journal(), (Lines{"keeper alive", "k.Disable", "k.Destroy"}));
}

}  // namespace

namespace {

TEST_F(LifecycleTest, AnObjectRemovedBeforeItsSceneAwakesNeverRunsAndLeavesNoTrace) {
    auto& kept = scene.CreateObject("Kept");
    AddRecorder(kept, "kept");
    auto& levels = scene.CreateObject("Levels");
    auto& dropped = levels.CreateChild("Dropped");
    AddRecorder(dropped, "dropped");
    AddRecorder(dropped.CreateChild("Inner"), "inner");
    auto& droppedRoot = scene.CreateObject("DroppedRoot");
    AddRecorder(droppedRoot, "root");

    // Removal is immediate, as the checks below run before any Step. It takes the subtree along,
    // so dropped, its child and droppedRoot must not be touched afterwards.
    world.DestroyBeforeAwake(dropped);
    world.DestroyBeforeAwake(droppedRoot);
    EXPECT_EQ(levels.Children().size(), 0u);
    EXPECT_EQ(scene.Find("Levels/Dropped"), nullptr);
    EXPECT_EQ(scene.Find("DroppedRoot"), nullptr);

    world.AwakeScene(scene);
    world.Step(0.02f);
    EXPECT_EQ(Journal(), (Lines{"kept.Create", "kept.Enable", "kept.Start", "kept.Update", "kept.LateUpdate"}))
        << "nothing of the removed objects ran, not even a destroy step";

    EXPECT_THROW(world.DestroyBeforeAwake(kept), std::logic_error) << "a live object ends through Destroy";
    // The refused call must leave the object in place, not half removed.
    EXPECT_NE(scene.Find("Kept"), nullptr);
}

}  // namespace

namespace {

// Only components with a frame hook of their own (or of a class between them and Component)
// are visited by the frame loop; the others cost nothing per frame.
class NoHooks final : public Component {
    LONGSHOT_COMPONENT(NoHooks)
};

class Ticking final : public Component {
    LONGSHOT_COMPONENT(Ticking)
public:
    int starts = 0;
    int updates = 0;

protected:
    void OnStart() override { ++starts; }
    void OnUpdate() override { ++updates; }
};

class LateHookBase : public Component {
public:
    // The hook sits in this middle class, which has no component macro of its own; the derived
    // class below declares no hook and must still be found to have one.
    int lates = 0;

protected:
    void OnLateUpdate() override { ++lates; }
};

class InheritsTheLateHook final : public LateHookBase {
    LONGSHOT_COMPONENT(InheritsTheLateHook)
};

TEST(FrameLoopMembership, HooksDeclaredAnywhereUpTheChainKeepAComponentInTheLoop) {
    World world;
    engine::Scene& scene = world.CreateScene("Test");
    world.AwakeScene(scene);
    SceneObject& o = scene.CreateObject("O");
    auto& none = o.AddComponent<NoHooks>();
    auto& ticking = o.AddComponent<Ticking>();
    auto& inherited = o.AddComponent<InheritsTheLateHook>();
    // Membership can be read as soon as the component is added, before any frame has run.
    EXPECT_FALSE(none.InFrameLoop());
    EXPECT_TRUE(ticking.InFrameLoop());
    EXPECT_TRUE(inherited.InFrameLoop());

    world.StepFrames(3, 0.02f);
    EXPECT_EQ(ticking.starts, 1);
    EXPECT_EQ(ticking.updates, 3);
    EXPECT_EQ(inherited.lates, 3);

    // Off and on again: back in the loop, started once only.
    ticking.SetEnabled(false);
    world.Step(0.02f);
    ticking.SetEnabled(true);
    world.StepFrames(2, 0.02f);
    EXPECT_EQ(ticking.starts, 1);
    // Three updates before, none in the frame while disabled, two after: 3 + 0 + 2 = 5. A
    // component left in the loop would give 6.
    EXPECT_EQ(ticking.updates, 5);
}

}  // namespace
