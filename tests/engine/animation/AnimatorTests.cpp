/*
 * Builds small animator controllers in code, steps a world by chosen amounts of time, and compares
 * the state, the normalised time and the calls that clip events made on components. Most tests use
 * the fixture's world, where one object carries an animator and a recorder; tests that run a table
 * of cases from a fresh start build a world for each case. In the usual order the controller is
 * set first, then the scene is awakened, then time is stepped. Expected values follow from clip
 * lengths, speeds and step sizes, so changing one of these numbers means working out the others
 * again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using animtest::Bystander;
using animtest::Call;
using animtest::EventRecorder;
using animtest::HitListener;
using engine::AnimatorController;
using engine::AnimatorControllerBuilder;
using engine::LogCapture;
using engine::LogLevel;
using Controller = std::shared_ptr<const AnimatorController>;

namespace {

// GoogleTest constructs a new fixture for each test, so parameters, triggers and recorded calls
// never carry over from one to the next.
class AnimatorTest : public ::testing::Test {
protected:
    // Components that a test adds to the agent are added before this call, so that they are
    // present when the scene wakes.
    void Start(Controller controller) {
        animator.SetController(std::move(controller));
        world.AwakeScene(scene);
    }
    // Frames come back in the order the calls were made, with a repeat if an operation ran twice
    // in one frame. The first step of a world is frame 1.
    std::vector<std::int64_t> FramesOf(const std::string& operation) const {
        std::vector<std::int64_t> frames;
        for (const Call& c : recorder.calls) {
            if (c.operation == operation) frames.push_back(c.frame);
        }
        return frames;
    }

    // The declaration order matters: each reference below is initialised from a member above it,
    // from world to scene to agent to its two components.
    engine::World world;
    engine::Scene& scene = world.CreateScene("A");
    engine::SceneObject& agent = scene.CreateObject("Agent");
    engine::Animator& animator = agent.AddComponent<engine::Animator>();
    EventRecorder& recorder = agent.AddComponent<EventRecorder>();
};

// One clip of 1 s with a shot at 0.5.
Controller SingleClip(bool loop, float eventTime = 0.5f, const char* operation = "OnShot") {
    // The defaults are part of several expectations: frames 2, 6 and 10 in the looping test, for
    // example, follow from the event at 0.5.
    AnimatorControllerBuilder b("Single");
    b.AddState("Clip", 1.0f, loop).Event(eventTime, operation);
    return b.Build();
}

// Idle and Shoot, 1 s loops, with a labelled mark on each, and a 0.2 s fade on "Shooting".
Controller IdleAndShoot(float fade = 0.2f) {
    // The marks sit at 0.55 and 0.05 so that one step of 0.1 s, begun with Idle at 0.5, passes
    // both. A fade of 0 makes the switch complete within the step that takes the trigger.
    AnimatorControllerBuilder b("IdleShoot");
    b.AddTrigger("Shooting");
    b.AddState("Idle", 1.0f, true).Event(0.55f, "Mark", std::string("idle"));
    b.AddState("Shoot", 1.0f, true).Event(0.05f, "Mark", std::string("shoot"));
    b.AddTransition("Idle", "Shoot").Trigger("Shooting").Duration(fade);
    return b.Build();
}

// --- Events on the timeline ---------------------------------------------------------------

TEST_F(AnimatorTest, EventFiresOnceOnTheFrameThatPassesItsTime) {
    // Clip time goes 0.2, 0.4, 0.6, so the third step is the first to pass 0.5.
    Start(SingleClip(false));
    world.Step(0.2f);
    world.Step(0.2f);
    EXPECT_TRUE(recorder.calls.empty()) << "clip time 0.4 has not reached the event at 0.5";
    world.Step(0.2f);
    EXPECT_EQ(FramesOf("OnShot"), (std::vector<std::int64_t>{3}));
    world.StepFrames(10, 0.2f);
    EXPECT_EQ(recorder.CountOf("OnShot"), 1) << "a clip that does not loop passes its event once";
}

TEST_F(AnimatorTest, EventCountFollowsTheCyclesPlayed) {
    struct Case {
        const char* name;
        bool loop;
        float eventTime;
        float step;
        int frames;
        int expected;
    };
    // The counts fix what happens at the boundaries. Twelve steps of 0.25 s end exactly at 3.0, so
    // an event at 0 fires at 0, 1, 2 and 3, four times in all. One step of 2.5 s passes 0.5 and
    // 1.5 and lands on 2.5, which counts as reached. Eleven steps of 0.3 s reach 3.3 and pass the
    // clip's end three times when it loops, once when it does not.
    const Case cases[] = {
        {"loop, event mid-clip, small steps over 3 s", true, 0.5f, 0.25f, 12, 3},
        {"loop, one step covering 2.5 cycles", true, 0.5f, 2.5f, 1, 3},
        {"loop, event at the start fires at entry and at each wrap", true, 0.0f, 0.25f, 12, 4},
        {"loop, event at the end", true, 1.0f, 0.3f, 11, 3},
        {"no loop, event at the start", false, 0.0f, 0.25f, 12, 1},
        {"no loop, event at the end", false, 1.0f, 0.3f, 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own world, so that neither clip time nor recorded calls are left over
        // from the case before.
        engine::World w;
        engine::Scene& s = w.CreateScene("A");
        engine::SceneObject& o = s.CreateObject("O");
        o.AddComponent<engine::Animator>().SetController(SingleClip(c.loop, c.eventTime));
        EventRecorder& r = o.AddComponent<EventRecorder>();
        w.AwakeScene(s);
        w.StepFrames(c.frames, c.step);
        EXPECT_EQ(r.CountOf("OnShot"), c.expected);
    }
}

// However short a looping clip is against the step (a speed of a million, a long frame),
// one step fires its events for a bounded number of cycles: the frame ends.
TEST_F(AnimatorTest, AStepCoveringMillionsOfCyclesFiresTheEventsOfABoundedNumberOfThem) {
    engine::World w;
    engine::Scene& s = w.CreateScene("A");
    engine::SceneObject& o = s.CreateObject("O");
    AnimatorControllerBuilder b("Fast");
    // At this speed a step of 1 s is worth 1,000,000 s of clip time, which is 100,000,000 cycles
    // of a clip 0.01 s long.
    b.AddState("Spin", 0.01f, true).Speed(1e6f).Event(0.005f, "OnShot");
    o.AddComponent<engine::Animator>().SetController(b.Build());
    EventRecorder& r = o.AddComponent<EventRecorder>();
    w.AwakeScene(s);
    w.StepFrames(3, 1.0f);  // 10^8 cycles a step
    // The step's last cycle may end before its event's time.
    EXPECT_LE(r.CountOf("OnShot"), 3 * engine::Animator::MaxEventCyclesPerStep);
    // The lower limit matters as much as the upper one: it shows that the cap shortens the work
    // and does not drop the events altogether.
    EXPECT_GE(r.CountOf("OnShot"), 3 * (engine::Animator::MaxEventCyclesPerStep - 1));
}

TEST_F(AnimatorTest, LoopingClipFiresOncePerCycleOnTheRightFrames) {
    Start(SingleClip(true));
    world.StepFrames(12, 0.25f);  // 3 s: passes 0.5, 1.5 and 2.5 on frames 2, 6 and 10
    EXPECT_EQ(FramesOf("OnShot"), (std::vector<std::int64_t>{2, 6, 10}));
    // Normalised time is not wrapped for a looping clip: its whole part counts the finished
    // cycles, so three cycles read 3.0 and not 0.
    EXPECT_NEAR(animator.NormalizedTime(), 3.0f, 1e-4f);
}

TEST_F(AnimatorTest, EventArgumentsReachTypedOperations) {
    AnimatorControllerBuilder b("Args");
    b.AddState("Clip", 1.0f, false)
        .Event(0.1f, "Scale", 2.5f)
        .Event(0.2f, "Count", 7)
        .Event(0.3f, "Scale", 4)
        .Event(0.4f, "Mark", std::string("left"))
        .Event(0.5f, "Mark");
    Start(b.Build());
    // One step of the clip's full length passes all five events, so the list checks their order
    // within a single frame as well as their arguments.
    world.Step(1.0f);
    std::vector<std::string> seen;
    for (const Call& c : recorder.calls) seen.push_back(c.operation + ":" + c.argument);
    EXPECT_EQ(seen, (std::vector<std::string>{"Scale:2.500000", "Count:7", "Scale:4.000000", "Mark:left", "Mark:"}))
        << "events in time order; an int converts for a float operation; no argument gives the empty string";
}

// --- Cross-fades --------------------------------------------------------------------------

TEST_F(AnimatorTest, CrossFadeRaisesEventsOfBothClips) {
    Start(IdleAndShoot());
    // Stops Idle at 0.5, just short of its mark at 0.55, so that the mark can only fire once the
    // fade has begun.
    world.Step(0.5f);
    ASSERT_TRUE(recorder.calls.empty());
    animator.SetTrigger("Shooting");
    world.Step(0.1f);  // Idle 0.5 -> 0.6 passes its mark; Shoot 0 -> 0.1 passes its own
    // Asserted, not expected, because the next lines index both entries.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].argument, "idle") << "the outgoing clip's events come first";
    EXPECT_EQ(recorder.calls[1].argument, "shoot");
    for (const Call& c : recorder.calls) EXPECT_TRUE(c.inTransition) << c.argument << " fired outside the fade";
}

TEST_F(AnimatorTest, TransitionProgressIsReadableMidFade) {
    Start(IdleAndShoot(0.2f));
    world.Step(0.3f);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.TransitionNormalizedTime(), 0.0f);

    animator.SetTrigger("Shooting");
    // The trigger is taken before time advances, so the whole step counts for the fade and for the
    // incoming clip: 0.1 of 0.2 s gives a progress of 0.5, and Shoot stands at 0.1.
    world.Step(0.1f);
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_NEAR(animator.TransitionNormalizedTime(), 0.5f, 1e-4f);
    EXPECT_EQ(animator.CurrentStateName(), "Idle") << "the outgoing state is current until the fade ends";
    EXPECT_EQ(animator.NextStateName(), "Shoot");
    EXPECT_NEAR(animator.NextNormalizedTime(), 0.1f, 1e-4f);

    // The second 0.1 s completes the 0.2 s fade. Shoot becomes the current state at 0.2; had it
    // been restarted at the end of the fade it would read 0.
    world.Step(0.1f);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.CurrentStateName(), "Shoot");
    EXPECT_NEAR(animator.NormalizedTime(), 0.2f, 1e-4f) << "the incoming clip kept its time through the fade";
}

TEST_F(AnimatorTest, EventsSeeTheFadeProgressAtTheirMoment) {
    // The shooting clip fires at 0.05 and 0.15; with a 0.2 s fade the operation sees the
    // fade a quarter and three quarters done.
    AnimatorControllerBuilder b("Fade");
    b.AddTrigger("Shooting");
    b.AddState("Idle", 1.0f, true);
    b.AddState("Shoot", 1.0f, true).Event(0.05f, "OnShot").Event(0.15f, "OnShot").Event(0.5f, "OnShot");
    b.AddTransition("Idle", "Shoot").Trigger("Shooting").Duration(0.2f);
    Start(b.Build());
    animator.SetTrigger("Shooting");
    world.StepFrames(2, 0.1f);
    // The first two steps cover the fade and pass the events at 0.05 and 0.15. These four take
    // Shoot on to 0.6, past the event at 0.5, with no fade running.
    world.StepFrames(4, 0.1f);
    ASSERT_EQ(recorder.calls.size(), 3u);
    // The fade advances after the clips in a frame, so frame 1 still shows 0 and frame 2 shows 0.5.
    EXPECT_TRUE(recorder.calls[0].inTransition);
    EXPECT_NEAR(recorder.calls[0].transitionTime, 0.0f, 1e-4f);
    EXPECT_TRUE(recorder.calls[1].inTransition);
    EXPECT_NEAR(recorder.calls[1].transitionTime, 0.5f, 1e-4f);
    EXPECT_FALSE(recorder.calls[2].inTransition);
}

TEST_F(AnimatorTest, AnyStateTransitionIsTakenFromEveryState) {
    AnimatorControllerBuilder b("Any");
    b.AddTrigger("GetHitReact").AddTrigger("Shooting");
    b.AddState("Idle", 1.0f, true);
    b.AddState("Shooting", 1.0f, true);
    b.AddState("GetHit", 0.5f, false);
    b.AddTransition("Idle", "Shooting").Trigger("Shooting");
    b.AddAnyStateTransition("GetHit").Trigger("GetHitReact").CanTransitionToSelf(false);
    Start(b.Build());
    for (const char* from : {"Idle", "Shooting"}) {
        SCOPED_TRACE(from);
        // Play puts the animator into the state under test whatever the last pass left behind; the
        // second pass begins with it still in GetHit.
        animator.Play(from);
        world.Step(0.1f);
        animator.SetTrigger("GetHitReact");
        world.Step(0.1f);
        EXPECT_EQ(animator.CurrentStateName(), "GetHit");
        EXPECT_FALSE(animator.IsTriggerSet("GetHitReact"));
    }
    animator.SetTrigger("GetHitReact");
    world.Step(0.1f);
    // GetHit lasts 0.5 s and had played 0.1 s, which is 0.2. Another 0.1 s makes 0.4, whereas a
    // restart would read 0.2 again.
    EXPECT_NEAR(animator.NormalizedTime(), 0.4f, 1e-4f) << "a transition barred from its own state must not restart it";
    EXPECT_TRUE(animator.IsTriggerSet("GetHitReact")) << "an untaken trigger stays set";
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionConsumesItOnce) {
    AnimatorControllerBuilder b("React");
    b.AddTrigger("ShotReact");
    b.AddState("Idle", 1.0f, true);
    b.AddState("React", 0.5f, false).Event(0.5f, "OnShotReactAnimEnd");
    b.AddTransition("Idle", "React").Trigger("ShotReact");
    b.AddTransition("React", "Idle").ExitTime(1.0f);
    Start(b.Build());

    animator.SetTrigger("ShotReact");
    world.Step(0.1f);
    EXPECT_EQ(animator.CurrentStateName(), "React");
    EXPECT_FALSE(animator.IsTriggerSet("ShotReact"));

    // Set again while React has no way to take it: it waits for Idle.
    animator.SetTrigger("ShotReact");
    // The step that took the trigger already played 0.1 s of React, so four more bring it to its
    // end at 0.5 s. The exit time is examined before the clip advances, so React is still current
    // here.
    world.StepFrames(4, 0.1f);  // React reaches its end
    EXPECT_TRUE(animator.IsTriggerSet("ShotReact"));
    // Entering Idle and leaving it again take two steps: the trigger that waits is not looked at
    // in the step that comes back from React.
    world.Step(0.1f);  // exit time met: back to Idle
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    world.Step(0.1f);  // the waiting trigger is taken
    EXPECT_EQ(animator.CurrentStateName(), "React");
    // Two seconds are ample for React to finish and return. A trigger that was not cleared when
    // taken would start it again and push the count of end events above 2.
    world.StepFrames(20, 0.1f);
    EXPECT_EQ(animator.CurrentStateName(), "Idle") << "each trigger is consumed once";
    EXPECT_EQ(recorder.CountOf("OnShotReactAnimEnd"), 2);

    animator.SetTrigger("ShotReact");
    animator.ResetTrigger("ShotReact");
    world.StepFrames(3, 0.1f);
    EXPECT_EQ(animator.CurrentStateName(), "Idle") << "a reset trigger is not taken";
}

TEST_F(AnimatorTest, PlayJumpsAtOnceAndDropsAFade) {
    AnimatorControllerBuilder b("Play");
    b.AddTrigger("Shooting");
    b.AddState("Idle", 1.0f, true);
    b.AddState("Shoot", 1.0f, true);
    b.AddState("Die", 1.0f, false).Event(0.0f, "OnShot");
    b.AddTransition("Idle", "Shoot").Trigger("Shooting").Duration(0.5f);
    Start(b.Build());
    // Gets Idle well under way, so that the zero checked after Play cannot be a time that never
    // moved.
    world.Step(0.3f);
    animator.SetTrigger("Shooting");
    world.Step(0.1f);
    ASSERT_TRUE(animator.IsInTransition());

    // Play needs no step to take effect: the name, the time and the end of the fade can be read
    // straight away. Only the new clip's events wait, even one at time 0.
    animator.Play("Die");
    EXPECT_EQ(animator.CurrentStateName(), "Die");
    EXPECT_EQ(animator.NormalizedTime(), 0.0f);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_TRUE(recorder.calls.empty()) << "events wait for the animator's next advance";
    world.Step(0.1f);
    // The second step is there to show that the event at 0 is not raised again on a later advance.
    world.Step(0.1f);
    EXPECT_EQ(recorder.CountOf("OnShot"), 1) << "the event at the clip's start fires once";
    EXPECT_NEAR(animator.NormalizedTime(), 0.2f, 1e-4f);
}

TEST_F(AnimatorTest, SpeedsScaleClipTime) {
    AnimatorControllerBuilder b("Speed");
    b.AddFloat("ShootingSpeedMul", 1.0f);
    b.AddState("Shoot", 1.0f, true).Speed(2.0f).SpeedParameter("ShootingSpeedMul");
    Start(b.Build());
    struct Case {
        float animatorSpeed;
        float parameter;
        float expected;  // normalised time gained over 0.1 s
    };
    // The gain is 0.1 s times the state's speed of 2, the animator's speed and the parameter: 0.1
    // * 2 * 0.5 * 1 = 0.1 in the second case and 0.1 * 2 * 1 * 3 = 0.6 in the third. A negative
    // product is held at 0, so the clip does not run backwards.
    for (const Case c : {Case{1.0f, 1.0f, 0.2f}, Case{0.5f, 1.0f, 0.1f}, Case{1.0f, 3.0f, 0.6f}, Case{1.0f, -1.0f, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.animatorSpeed) + " x " + std::to_string(c.parameter));
        animator.SetSpeed(c.animatorSpeed);
        animator.SetFloat("ShootingSpeedMul", c.parameter);
        EXPECT_EQ(animator.GetFloat("ShootingSpeedMul"), c.parameter);
        // The cases run one after another on the same animator, so each is measured from where the
        // last one left the clip.
        const float before = animator.NormalizedTime();
        world.Step(0.1f);
        EXPECT_NEAR(animator.NormalizedTime() - before, c.expected, 1e-4f);
    }
}

TEST_F(AnimatorTest, CycleOffsetParameterSetsWhereATransitionEnters) {
    AnimatorControllerBuilder b("Offset");
    b.AddFloat("Offset", 0.0f).AddTrigger("Go");
    b.AddState("Idle", 2.0f, true).CycleOffsetParameter("Offset").Event(1.0f, "OnShot");
    b.AddState("Other", 1.0f, true);
    b.AddTransition("Other", "Idle").Trigger("Go");
    Start(b.Build());
    // The offset is a fraction of the clip, not seconds. Idle lasts 2 s, so a step of 0.1 s adds
    // 0.05 and 0.75 becomes 0.8. Setting it after Start shows that it is read on the first frame,
    // not at waking.
    animator.SetFloat("Offset", 0.75f);  // after enabling, before the first frame
    world.Step(0.1f);
    EXPECT_NEAR(animator.NormalizedTime(), 0.8f, 1e-4f) << "the default state starts at the offset too";
    animator.Play("Other");
    animator.SetFloat("Offset", 0.25f);
    // The transition is taken at the start of the next step, which reads the offset as it is then:
    // 0.25 + 0.05 = 0.3.
    animator.SetTrigger("Go");
    world.Step(0.1f);
    EXPECT_NEAR(animator.NormalizedTime(), 0.3f, 1e-4f);
    EXPECT_EQ(recorder.CountOf("OnShot"), 0) << "the clip entered past its event at 0.5 s";
}

// --- What stops an animator ---------------------------------------------------------------

TEST_F(AnimatorTest, StandsStillWhileTimeOrItsSpeedIsZero) {
    struct Case {
        const char* name;
        float timeScale;
        float speed;
    };
    for (const Case c : {Case{"time scale 0", 0.0f, 1.0f}, Case{"animator speed 0", 1.0f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        engine::World w;
        engine::Scene& s = w.CreateScene("A");
        engine::SceneObject& o = s.CreateObject("O");
        auto& a = o.AddComponent<engine::Animator>();
        // Without a fade, a trigger that is taken changes the state in the same step, so one step
        // is enough to see that the animator stood still or went on.
        a.SetController(IdleAndShoot(0.0f));
        EventRecorder& r = o.AddComponent<EventRecorder>();
        w.AwakeScene(s);
        w.Step(0.2f);
        w.GetClock().SetTimeScale(c.timeScale);
        a.SetSpeed(c.speed);
        a.SetTrigger("Shooting");
        // These steps would add up to 2 s and pass Idle's mark at 0.55, so the empty list shows
        // that events stop along with clip time.
        w.StepFrames(20, 0.1f);
        EXPECT_EQ(a.CurrentStateName(), "Idle");
        EXPECT_NEAR(a.NormalizedTime(), 0.2f, 1e-4f);
        EXPECT_TRUE(r.calls.empty());
        EXPECT_TRUE(a.IsTriggerSet("Shooting"));
        // Both are put back whichever the case changed; the one it left alone is already 1.
        w.GetClock().SetTimeScale(1.0f);
        a.SetSpeed(1.0f);
        w.Step(0.1f);
        EXPECT_EQ(a.CurrentStateName(), "Shoot") << "it resumes once time runs again";
    }
}

TEST_F(AnimatorTest, DisabledAnimatorOrInactiveObjectDoesNotAdvance) {
    struct Case {
        const char* name;
        void (*stop)(engine::SceneObject& root, engine::Animator& a);
        void (*resume)(engine::SceneObject& root, engine::Animator& a);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. Each gets the root
    // as well as the animator because the last case stops the parent, not the animator's own
    // object.
    const Case cases[] = {
        {"animator disabled", [](engine::SceneObject&, engine::Animator& a) { a.SetEnabled(false); },
         [](engine::SceneObject&, engine::Animator& a) { a.SetEnabled(true); }},
        {"its object inactive", [](engine::SceneObject&, engine::Animator& a) { a.Owner().SetActive(false); },
         [](engine::SceneObject&, engine::Animator& a) { a.Owner().SetActive(true); }},
        {"a parent inactive", [](engine::SceneObject& root, engine::Animator&) { root.SetActive(false); },
         [](engine::SceneObject& root, engine::Animator&) { root.SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        engine::Scene& s = w.CreateScene("A");
        engine::SceneObject& root = s.CreateObject("Root");
        engine::SceneObject& body = root.CreateChild("Body");
        auto& a = body.AddComponent<engine::Animator>();
        a.SetController(SingleClip(true));
        EventRecorder& r = body.AddComponent<EventRecorder>();
        w.AwakeScene(s);
        w.Step(0.3f);
        c.stop(root, a);
        w.StepFrames(10, 0.3f);
        EXPECT_NEAR(a.NormalizedTime(), 0.3f, 1e-4f);
        EXPECT_TRUE(r.calls.empty());
        // A stopped animator leaves the system's list, which is more than advancing by zero, and
        // it has to be entered again on resuming.
        EXPECT_EQ(w.GetModule<engine::AnimationSystem>().AnimatorCount(), 0u);
        c.resume(root, a);
        // It goes on from 0.3, neither restarting nor catching up on the 3 s it missed, and this
        // step passes the event at 0.5 once.
        w.Step(0.3f);
        EXPECT_NEAR(a.NormalizedTime(), 0.6f, 1e-4f);
        EXPECT_EQ(r.CountOf("OnShot"), 1);
    }
}

// --- Who receives events ------------------------------------------------------------------

TEST_F(AnimatorTest, EventsReachOnlyComponentsOfTheObjectThatRegisteredTheName) {
    AnimatorControllerBuilder b("Routing");
    b.AddState("Clip", 1.0f, false).Event(0.1f, "OnShot").Event(0.2f, "OnGetHitAnimEnd").Event(0.3f, "NobodyListens");
    HitListener& hits = agent.AddComponent<HitListener>();
    agent.AddComponent<Bystander>();
    // A second component of the same class shows that the event does not stop at the first one
    // that answers. The recorders on the child and on the other object must stay empty.
    EventRecorder& second = agent.AddComponent<EventRecorder>();
    engine::SceneObject& child = agent.CreateChild("Child");
    EventRecorder& onChild = child.AddComponent<EventRecorder>();
    HitListener& hitsOnChild = child.AddComponent<HitListener>();
    engine::SceneObject& other = scene.CreateObject("Other");
    EventRecorder& elsewhere = other.AddComponent<EventRecorder>();
    // Starts capturing before the scene wakes, so a warning about the unanswered names during
    // set-up would be counted too.
    LogCapture log;
    Start(b.Build());
    world.Step(0.5f);

    EXPECT_EQ(recorder.CountOf("OnShot"), 1);
    EXPECT_EQ(second.CountOf("OnShot"), 1) << "every component of the object that answers the name is called";
    EXPECT_EQ(hits.hits, 1);
    EXPECT_EQ(recorder.calls.size(), 1u) << "a name the class did not register is not delivered to it";
    EXPECT_TRUE(onChild.calls.empty());
    EXPECT_EQ(hitsOnChild.hits, 0) << "children are not the animator's object";
    EXPECT_TRUE(elsewhere.calls.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << "unanswered events are ignored silently";
}

TEST_F(AnimatorTest, ThrowingOperationIsLoggedAndTheAnimatorGoesOn) {
    AnimatorControllerBuilder b("Throwing");
    b.AddState("Clip", 1.0f, true).Event(0.1f, "Throw").Event(0.2f, "OnShot");
    HitListener& hits = agent.AddComponent<HitListener>();
    (void)hits;
    EventRecorder& second = agent.AddComponent<EventRecorder>();
    LogCapture log;
    Start(b.Build());
    // This step passes the events at 0.1 and 0.2. Two recorders sit on the agent and each throws
    // once, which gives the two error lines.
    world.Step(0.3f);
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << "one line per throwing call";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Throw"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "EventRecorder on 'Agent'"));
    EXPECT_EQ(second.CountOf("Throw"), 1) << "the next component still gets the event";
    EXPECT_EQ(recorder.CountOf("OnShot"), 1) << "later events of the same frame still fire";
    // Clip time goes from 0.3 to 1.3 and passes OnShot again at 1.2, in the second cycle.
    world.Step(1.0f);
    EXPECT_EQ(recorder.CountOf("OnShot"), 2) << "and the animator keeps running";
}

TEST_F(AnimatorTest, JumpFromAnEventDropsTheRestOfTheFramesEvents) {
    // A death animation started by an event must not also see the old clip's later events.
    class Jumper : public engine::Component, public engine::AnimationEventReceiverOf<Jumper> {
        LONGSHOT_COMPONENT(Jumper)
    public:
        static void DescribeAnimationEvents(engine::AnimationEventSet<Jumper>& e) { e.On("Die", &Jumper::Die); }
        // Plays another state while the animator is still working through this frame's events. The
        // pointer is used unchecked because events reach only components of the animator's own
        // object, so an animator is there.
        void Die() { GetComponent<engine::Animator>()->Play("Dead"); }
    };
    AnimatorControllerBuilder b("Jump");
    b.AddState("Alive", 1.0f, false).Event(0.1f, "Die").Event(0.2f, "OnShot");
    b.AddState("Dead", 1.0f, false).Event(0.0f, "OnShotReactAnimEnd");
    agent.AddComponent<Jumper>();
    Start(b.Build());
    // Half a second passes both events of Alive. Die comes first at 0.1 and changes the state, so
    // OnShot at 0.2 belongs to a clip that is no longer playing.
    world.Step(0.5f);
    EXPECT_EQ(animator.CurrentStateName(), "Dead");
    EXPECT_EQ(recorder.CountOf("OnShot"), 0);
    // The event at the start of Dead is raised by the next advance, as for any Play.
    world.Step(0.1f);
    EXPECT_EQ(recorder.CountOf("OnShotReactAnimEnd"), 1);
}

// --- Names and set-up ---------------------------------------------------------------------

TEST_F(AnimatorTest, UnknownNamesWarnOncePerNameAndChangeNothing) {
    Start(IdleAndShoot());
    // Captured only after Start, so the count covers the calls in the loop and nothing from
    // set-up.
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        animator.SetTrigger("Nope");
        animator.SetFloat("Nope", 1.0f);
        animator.Play("Missing");
        animator.SetFloat("Shooting", 1.0f);  // a trigger, not a float
        EXPECT_EQ(animator.GetFloat("Speed"), 0.0f);
    }
    // Fifteen calls give four warnings. Nope is used both as a trigger and as a float but counts
    // once, because the warning goes by name and not by kind of call.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4) << "Nope, Missing, Shooting and Speed, once each";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Missing'"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator on 'Agent'"));
    EXPECT_FALSE(animator.IsTriggerSet("Shooting"));
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnimatorWithoutControllerWarnsAndStaysIdle) {
    LogCapture log;
    // Wakes the scene directly, not through Start, which would set a controller.
    world.AwakeScene(scene);
    animator.SetTrigger("Run");
    animator.Play("Run");
    world.StepFrames(3, 0.1f);
    EXPECT_EQ(animator.CurrentStateName(), "");
    EXPECT_FALSE(animator.IsInTransition());
    // A single warning covers waking, both calls and three steps, so a missing controller does not
    // flood the log frame after frame.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, ClonedAnimatorSharesTheControllerAndStartsFresh) {
    Controller controller = IdleAndShoot(0.0f);
    engine::Template enemyTemplate("Enemy");
    auto& original = enemyTemplate.Root().AddComponent<engine::Animator>();
    original.SetController(controller);
    original.SetSpeed(2.0f);
    original.SetTrigger("Shooting");  // runtime state: not copied
    enemyTemplate.Root().AddComponent<EventRecorder>();
    world.AwakeScene(scene);

    engine::SceneObject& clone = world.Instantiate(enemyTemplate);
    auto* animator2 = clone.GetComponent<engine::Animator>();
    ASSERT_NE(animator2, nullptr);
    // Compares pointers: the clone must hold the same controller object, not an equal copy.
    EXPECT_EQ(animator2->Controller(), controller);
    EXPECT_EQ(animator2->Speed(), 2.0f);
    EXPECT_FALSE(animator2->IsTriggerSet("Shooting"));
    // The copied speed of 2 turns 0.3 s into 0.6, past Idle's mark at 0.55. Had the trigger been
    // copied as well, the fade of 0 would have put the clone into Shoot in this step.
    world.Step(0.3f);
    EXPECT_EQ(animator2->CurrentStateName(), "Idle");
    EXPECT_NEAR(animator2->NormalizedTime(), 0.6f, 1e-4f);
    EXPECT_EQ(clone.GetComponent<EventRecorder>()->CountOf("Mark"), 1) << "idle's mark at 0.55 s";
}

}  // namespace
