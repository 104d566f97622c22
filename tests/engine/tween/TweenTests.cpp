/*
 * Steps a test world frame by frame and checks three things after each stretch: the animated
 * value, what the tween's handle reports, and how often the completion ran. A tween takes its
 * start value in its first tweens phase, at elapsed 0, so most tests spend one frame on starting
 * before they count time. Frames without a length advance 0.1 s each, which makes four frames 0.3
 * s of motion. A handle may be used after its tween has ended, been killed or lost its world, and
 * is then expected to do nothing.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/math/Angles.h"
#include "engine/tween/EaseFunctions.h"
#include "tests/engine/tween/TweenTestWorld.h"

namespace engine::tests {
namespace {

// --- Values over time ----------------------------------------------------------------------

TEST_F(TweenTest, LinearFloatFollowsTheClockFrameByFrameAndEndsExactly) {
    int completions = 0;
    TweenHandle tween = ValueTween(10.0f, 1.0f).OnComplete([&] { ++completions; });
    EXPECT_TRUE(tween.IsActive());
    EXPECT_FLOAT_EQ(tween.Duration(), 1.0f);

    Frames(1);  // starts: elapsed 0, nothing moves
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(tween.Elapsed(), 0.0f);

    // Ten units in one second at 0.1 s a frame is one unit a frame: after frame 3 the handle shows
    // 0.3 s and the value is 3. The completion must stay silent until the last step.
    for (int frame = 1; frame <= 9; ++frame) {
        Frames(1);
        EXPECT_NEAR(value, static_cast<float>(frame), 1e-4f) << "frame " << frame;
        EXPECT_NEAR(tween.Elapsed(), 0.1f * static_cast<float>(frame), 1e-5f) << "frame " << frame;
        EXPECT_EQ(completions, 0);
    }
    Frames(1);
    EXPECT_EQ(value, 10.0f);  // exactly the end value
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    // Built with Tween::To and no SetEase, so the ease seen here is the default one. ValueTween
    // moves in a straight line and could not show it.
    TweenHandle tween = Tween::To([this] { return value; }, [this](float v) { value = v; }, 8.0f, 1.0f);
    Frames(1);
    Frames(2);  // 0.2 s: OutQuad gives 1 - 0.8^2 = 0.36 of the way
    EXPECT_NEAR(value, 8.0f * 0.36f, 1e-4f);
    Frames(3);  // 0.5 s: 0.75 of the way
    EXPECT_NEAR(value, 6.0f, 1e-4f);
    // Ties the tween to the shared ease function through the handle's own numbers: 0.5 s of 1 s
    // evaluates to 0.75, and 8 * 0.75 = 6.
    EXPECT_NEAR(value, 8.0f * EaseFunctions::Evaluate(Ease::OutQuad, tween.Elapsed() / tween.Duration()), 1e-4f);
}

TEST_F(TweenTest, FramesThatDoNotAddUpExactlyStillFinishOnTime) {
    // Fifty frames of 0.02 s fall short of one second in floating point.
    int completions = 0;
    ValueTween(1.0f, 1.0f).OnComplete([&] { ++completions; });
    // The starting frame; its 0.02 s does not count towards the duration.
    Frames(1, 0.02f);
    // 49 counted frames make 0.98 s, so the tween must still be running.
    Frames(49, 0.02f);
    EXPECT_EQ(completions, 0);
    // The fiftieth counted frame. With a bare check of elapsed against duration, a sum slightly
    // under 1 would cost one more frame, so the end needs some tolerance, and the value still has
    // to land exactly on 1.
    Frames(1, 0.02f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, StartValueIsCapturedAtTheFirstTweensPhase) {
    ValueTween(10.0f, 1.0f);
    value = 5.0f;  // changed after the tween was made, before it ran
    Frames(1);
    EXPECT_EQ(value, 5.0f);
    Frames(5);
    // Half way from 5 to 10. A start taken at creation, from 0, would give 5 here.
    EXPECT_NEAR(value, 7.5f, 1e-4f);
}

TEST_F(TweenTest, TweenMadeDuringUpdateStartsInThatFramesTweensPhase) {
    TweenHandle tween;
    // The hook runs in the update part of a step, ahead of the tweens phase, so a tween made in it
    // is picked up in the same frame.
    world.GetModule<UpdateHook>().next = [&] {
        value = 2.0f;
        tween = ValueTween(12.0f, 1.0f);
    };
    Frames(1);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(tween.Elapsed(), 0.0f);
    EXPECT_EQ(value, 2.0f);
    value = 7.0f;  // the start was captured already: this is not the start
    Frames(1);
    EXPECT_NEAR(tween.Elapsed(), 0.1f, 1e-6f);
    // A tenth of the way from 2 to 12 is 3. Had the 7 written above become the start, this would
    // be 7.5.
    EXPECT_NEAR(value, 3.0f, 1e-4f);
}

TEST_F(TweenTest, TweenMadeInACompletionStartsInTheNextFrame) {
    TweenHandle second;
    // The completion runs inside the tweens phase. The tween it makes is not started in that same
    // pass, so it keeps elapsed 0 and writes nothing until the next frame.
    ValueTween(1.0f, 0.1f).OnComplete([&] { second = ValueTween(11.0f, 1.0f); });
    Frames(2);  // the first completes in the second frame and makes the second tween
    ASSERT_TRUE(second.IsActive());
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(second.Elapsed(), 0.0f);

    value = 3.0f;
    Frames(1);  // the second starts here, from 3
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(second.Elapsed(), 0.0f);
    Frames(1);
    // A tenth of the way from 3 to 11: 3 + 0.8.
    EXPECT_NEAR(value, 3.8f, 1e-4f);
}

TEST_F(TweenTest, ZeroOrNegativeDurationCompletesAtTheFirstTweensPhase) {
    struct Case {
        float duration;
        float timeScale;
    };
    // A negative duration is reported as 0, like a zero one. The last case stops the clock as
    // well: a tween without length has to finish even though no scaled time passes.
    for (const Case c : {Case{0.0f, 1.0f}, Case{-1.0f, 1.0f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(::testing::Message() << "duration " << c.duration << ", time scale " << c.timeScale);
        world.GetClock().SetTimeScale(c.timeScale);
        value = 0.0f;
        int completions = 0;
        TweenHandle tween = ValueTween(7.0f, c.duration).OnComplete([&] { ++completions; });
        EXPECT_EQ(tween.Duration(), 0.0f);
        // Even a tween of no length writes nothing when it is made; the jump to 7 waits for the
        // tweens phase.
        EXPECT_EQ(value, 0.0f);
        Frames(1);
        EXPECT_EQ(value, 7.0f);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(tween.IsActive());
    }
}

// --- Completion and killing ----------------------------------------------------------------

TEST_F(TweenTest, CompletionRunsOnceAndTheHandleGoesInert) {
    int completions = 0;
    TweenHandle tween = ValueTween(4.0f, 0.3f).OnComplete([&] { ++completions; });
    // Far more frames than the 0.3 s need, so a completion that repeated after the end would show
    // in the count.
    Frames(20);
    EXPECT_EQ(completions, 1);
    // Both calls reach a tween that has already ended, so neither may run the completion a second
    // time.
    tween.Complete();
    tween.Kill(true);
    Frames(2);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(tween.Elapsed(), 0.0f);
    EXPECT_EQ(tween.Duration(), 0.0f);
    // Ended is not the same as empty: IsEmpty is true for a default-made handle and stays false
    // for one whose tween is over. Use IsActive to ask whether a tween still runs.
    EXPECT_FALSE(tween.IsEmpty());
}

TEST_F(TweenTest, KillWithoutCompletingFreezesTheValueAndNeverRunsTheCompletion) {
    int completions = 0;
    TweenHandle tween = ValueTween(10.0f, 1.0f).OnComplete([&] { ++completions; });
    // One starting frame and three counted ones: 0.3 s, so the value stands at 3.
    Frames(4);
    const float frozen = value;
    EXPECT_NEAR(frozen, 3.0f, 1e-4f);
    tween.Kill();
    EXPECT_FALSE(tween.IsActive());
    Frames(20);
    EXPECT_EQ(value, frozen);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
    int completions = 0;
    TweenHandle tween = ValueTween(10.0f, 1.0f).OnComplete([&] { ++completions; });
    Frames(4);
    // The jump and the completion happen inside the call, which is why both are checked before
    // another frame runs.
    tween.Kill(true);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 1);
    Frames(20);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CompletingATweenThatHasNotStartedCapturesItsStartFirst) {
    value = 2.0f;
    int completions = 0;
    // A relative end is an offset from the start, and the start is not known before the first
    // tweens phase. Complete therefore has to read the value first: 2 + 5 = 7, where a start left
    // at 0 would give 5.
    TweenHandle tween = ValueTween(5.0f, 1.0f).SetRelative().OnComplete([&] { ++completions; });
    tween.Complete();
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(completions, 1);
    Frames(3);
    EXPECT_EQ(value, 7.0f);
}

TEST_F(TweenTest, KillByTargetStopsExactlyThatTargetsTweensAndSequences) {
    int a = 0;
    int b = 0;
    float other = 0.0f;
    int completions = 0;
    // The two ints serve as keys by their addresses. A target can be given at creation, as here,
    // or later with SetTarget, and killing by target must find both kinds as well as sequences.
    TweenHandle onA = Tween::Float(&a, [this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    TweenHandle setToA = ValueTween(1.0f, 1.0f).SetTarget(&a);
    SequenceHandle sequenceOnA = Tween::Sequence().AppendInterval(1.0f).SetTarget(&a);
    TweenHandle onB = Tween::Float(&b, [&] { return other; }, [&](float v) { other = v; }, 3.0f, 1.0f)
                          .OnComplete([&] { ++completions; });
    Frames(2);

    EXPECT_EQ(Tween::Kill(&a), 3);
    EXPECT_FALSE(onA.IsActive());
    EXPECT_FALSE(setToA.IsActive());
    EXPECT_FALSE(sequenceOnA.IsActive());
    EXPECT_TRUE(onB.IsActive());
    // What was killed before is not counted again.
    EXPECT_EQ(Tween::Kill(&a), 0);
    EXPECT_EQ(Tween::Kill(nullptr), 0);  // "no target" is not a key

    // With the second argument true, killing by target finishes the tween as Kill(true) on a
    // handle does: the value jumps to 3 and the completion runs.
    EXPECT_EQ(Tween::Kill(&b, true), 1);
    EXPECT_EQ(other, 3.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillAllCountsAndStopsEverything) {
    TweenHandle first = ValueTween(1.0f, 1.0f);
    TweenHandle second = ValueTween(2.0f, 1.0f).SetTarget(this);
    SequenceHandle sequence = Tween::Sequence().Append(ValueTween(3.0f, 1.0f)).AppendInterval(1.0f);
    EXPECT_EQ(world.GetModule<TweenManager>().ActiveCount(), 3);  // the appended tween goes with its sequence
    Frames(1);
    EXPECT_EQ(world.GetModule<TweenManager>().ActiveCount(), 3);
    // Reaches tweens with and without a target, and counts the sequence with its appended tween as
    // one.
    EXPECT_EQ(Tween::KillAll(), 3);
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(Tween::KillAll(), 0);
    EXPECT_EQ(world.GetModule<TweenManager>().ActiveCount(), 0);
}

// --- Elapsed, duration, delay, speed ---------------------------------------------------------

TEST_F(TweenTest, ElapsedAndDurationMidway) {
    TweenHandle tween = ValueTween(1.0f, 2.0f);
    Frames(1);
    // Three frames of 0.25 s after the starting one give 0.75 s; the starting frame's own length
    // is left out.
    Frames(3, 0.25f);
    EXPECT_NEAR(tween.Elapsed(), 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(tween.Duration(), 2.0f);
}

TEST_F(TweenTest, DelayWaitsThenCapturesTheStartAndCarriesLeftoverTime) {
    TweenHandle tween = ValueTween(10.0f, 1.0f).SetDelay(0.25f);
    Frames(1);  // starts the delay
    Frames(2);  // 0.2 s of the delay
    EXPECT_TRUE(tween.IsActive());
    // Elapsed and duration describe the motion alone. The delay appears in neither, so the handle
    // shows 0 of 1 s while it waits.
    EXPECT_EQ(tween.Elapsed(), 0.0f);
    EXPECT_FLOAT_EQ(tween.Duration(), 1.0f);
    value = 4.0f;  // still waiting: this becomes the start
    Frames(1);     // the delay ends 0.05 s into this frame
    // 0.3 s have passed against a delay of 0.25 s, and the 0.05 s left over go into the motion
    // instead of being dropped. The value is then 4 + 6 * 0.05 = 4.3.
    EXPECT_NEAR(tween.Elapsed(), 0.05f, 1e-5f);
    EXPECT_NEAR(value, 4.0f + 6.0f * 0.05f, 1e-4f);
}

TEST_F(TweenTest, SpeedBasedDurationIsDistanceOverSpeed) {
    struct Case {
        float start;
        float end;
        bool relative;
        float speed;
        float duration;
    };
    // For a speed-based tween the second argument is units per second. From 2 to 12 at 4 takes 10
    // / 4 = 2.5 s. The relative case moves by -6 at 3, so 2 s, and ends at 5 - 6 = -1. With no
    // distance to cover the duration is 0.
    for (const Case c : {Case{2.0f, 12.0f, false, 4.0f, 2.5f}, Case{5.0f, -6.0f, true, 3.0f, 2.0f},
                         Case{1.0f, 1.0f, false, 3.0f, 0.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.start << " to " << c.end << " at " << c.speed);
        value = c.start;
        int completions = 0;
        TweenHandle tween = ValueTween(c.end, c.speed).SetRelative(c.relative).SetSpeedBased().OnComplete([&] {
            ++completions;
        });
        EXPECT_EQ(tween.Duration(), 0.0f);  // unknown until the start is
        // Counted frames of 0.5 s until the end: 5 for 2.5 s, 4 for 2 s. One starting frame comes
        // on top.
        const int frames = static_cast<int>(std::lround(c.duration / 0.5f));
        Frames(1, 0.5f);
        if (frames == 0) {
            EXPECT_EQ(completions, 1);
            // A tween of zero length has already finished in its starting frame, and a finished
            // handle has no duration to check.
            continue;
        }
        EXPECT_FLOAT_EQ(tween.Duration(), c.duration);
        // Stops one frame short of the end, so the next one pins the completion to the exact
        // frame.
        Frames(frames - 1, 0.5f);
        EXPECT_EQ(completions, 0);
        Frames(1, 0.5f);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(value, c.relative ? c.start + c.end : c.end);
    }
}

TEST_F(TweenTest, ZeroSpeedCompletesAtOnce) {
    int completions = 0;
    // At speed 0 the distance could never be covered and the division has no finite result, so the
    // tween jumps to its end in the first tweens phase.
    ValueTween(5.0f, 0.0f).SetSpeedBased().OnComplete([&] { ++completions; });
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(value, 5.0f);
}

// --- Clocks --------------------------------------------------------------------------------

TEST_F(TweenTest, ScaledTweenStandsStillAtTimeScaleZeroWhileARealTimeTweenGoesOn) {
    float real = 0.0f;
    int realCompletions = 0;
    TweenHandle scaled = ValueTween(1.0f, 0.5f);
    TweenHandle onRealTime = Tween::To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 0.5f)
                                 .SetEase(Ease::Linear)
                                 .SetTimeKind(TimeKind::Real)
                                 .OnComplete([&] { ++realCompletions; });
    // Set before the first frame, so the scaled tween starts while its clock is already stopped.
    world.GetClock().SetTimeScale(0.0f);
    Frames(1);
    Frames(3);
    // Three counted frames are 0.3 s of real time, and 0.3 / 0.5 = 0.6.
    EXPECT_NEAR(real, 0.6f, 1e-4f);
    EXPECT_NEAR(onRealTime.Elapsed(), 0.3f, 1e-5f);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(scaled.Elapsed(), 0.0f);
    Frames(10);
    EXPECT_EQ(realCompletions, 1);
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(scaled.IsActive());

    world.GetClock().SetTimeScale(0.5f);
    // The scaled tween started during the stopped frames, so both of these count: 2 * 0.1 * 0.5 =
    // 0.1 s out of 0.5 s.
    Frames(2);  // 0.1 s of scaled time
    EXPECT_NEAR(value, 0.2f, 1e-4f);
}

// --- Other value types ----------------------------------------------------------------------

TEST_F(TweenTest, ColoursVectorsAndRotationsTweenThroughGetterAndSetter) {
    Color colour = Color::Black();
    Vector3 vector{1.0f, 1.0f, 1.0f};
    // From 350 to 30 degrees the short way is 40 degrees forwards, so half way is 10. Blending the
    // plain angles would pass through 190 instead.
    Quaternion rotation = Angles::FromEuler({0.0f, 350.0f, 0.0f});
    int target = 0;
    Tween::To([&] { return colour; }, [&](Color c) { colour = c; }, Color{1.0f, 0.5f, 0.0f, 0.0f}, 1.0f)
        .SetEase(Ease::Linear);
    Tween::To([&] { return vector; }, [&](Vector3 v) { vector = v; }, Vector3{3.0f, -1.0f, 1.0f}, 1.0f)
        .SetEase(Ease::Linear);
    Tween::To(&target, [&] { return rotation; }, [&](Quaternion q) { rotation = q; },
              Angles::FromEuler({0.0f, 30.0f, 0.0f}), 1.0f)
        .SetEase(Ease::Linear);
    Frames(1);
    Frames(5);
    EXPECT_NEAR(colour.r, 0.5f, 1e-4f);
    EXPECT_NEAR(colour.g, 0.25f, 1e-4f);
    EXPECT_NEAR(colour.b, 0.0f, 1e-4f);
    EXPECT_NEAR(colour.a, 0.5f, 1e-4f);
    EXPECT_NEAR(vector.x, 2.0f, 1e-4f);
    EXPECT_NEAR(vector.y, 0.0f, 1e-4f);
    // Compared as a difference of angles because the same heading can be read back as 10 or as
    // -350.
    EXPECT_NEAR(Angles::DeltaAngle(10.0f, Angles::ToEuler(rotation).y), 0.0f, 0.01f);  // forwards through 0
    EXPECT_EQ(Tween::Kill(&target, true), 1);
    // Two quaternions of opposite sign describe one rotation, so the end is compared as a rotation
    // and not component by component.
    EXPECT_TRUE(Angles::SameRotation(rotation, Angles::FromEuler({0.0f, 30.0f, 0.0f})));
}

TEST_F(TweenTest, AMissingGetterOrSetterFailsLoudlyAtCreation) {
    // An empty std::function can be passed in but not called. The throw has to come from Tween::To
    // itself, where the caller can be found, and not from a later frame.
    EXPECT_THROW(Tween::To(std::function<float()>{}, [](float) {}, 1.0f, 1.0f), std::invalid_argument);
    EXPECT_THROW(Tween::To([] { return 0.0f; }, std::function<void(float)>{}, 1.0f, 1.0f), std::invalid_argument);
    // A rejected tween must leave nothing behind in the manager.
    EXPECT_EQ(world.GetModule<TweenManager>().ActiveCount(), 0);
}

// --- Handles ---------------------------------------------------------------------------------

TEST(TweenHandle, EmptyHandlesAndHandlesThatOutliveTheirWorldAreInert) {
    // A plain TEST, so no fixture world is alive; the last check in this test depends on that.
    TweenHandle empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsActive());
    // The setters return a handle even when there is no tween behind it, so a chain of calls needs
    // no check in between.
    empty.SetEase(Ease::InBack).OnComplete([] {}).Kill(true);
    EXPECT_EQ(empty.Duration(), 0.0f);

    // Declared outside the block, along with the counter the completion writes to, so that both
    // outlive the world.
    std::optional<TweenHandle> survivor;
    int completions = 0;
    {
        World world;
        auto& scene = world.CreateScene("Test");
        world.AwakeScene(scene);
        auto& obj = scene.CreateObject("Cube");
        survivor = Tween::Move(obj.GetTransform(), {1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { ++completions; });
        // Runs the tween once, so the world is destroyed with a started tween that refers to a
        // live transform.
        world.Step(0.1f);
        EXPECT_TRUE(survivor->IsActive());
    }
    EXPECT_FALSE(survivor->IsActive());
    // The transform is gone with its world. Completing must neither write to it nor run the
    // completion.
    survivor->Complete();
    survivor->SetEase(Ease::Linear);
    EXPECT_EQ(survivor->Elapsed(), 0.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tween::KillAll(), 0);  // no world: nothing to kill
}

}  // namespace
}  // namespace engine::tests
