/*
 * Builds tween sequences, steps them through a fixed number of frames and compares the event log,
 * the tweened values and the elapsed time after chosen frames. The callbacks made by Record append
 * to the fixture's shared `events`, so one list shows both which steps ran and in what order. The
 * first frame after a sequence is made starts it at time zero; later frames advance it, by 0.1 s
 * unless a test passes another length. That is why the tests run one frame before they begin to
 * count time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Angles.h"
#include "tests/engine/tween/TweenTestWorld.h"

namespace engine::tests {
namespace {

using Events = std::vector<std::string>;

class SequenceTest : public TweenTest {
protected:
    // Bound once per test; `obj` belongs to the base fixture, which is constructed first, so the
    // reference is valid here.
    Transform& t = obj.GetTransform();

    /// begin; x to 1 in 0.2 s; wait 0.1 s; callback; x to 3 in 0.2 s; done.
    SequenceHandle MakeSteps() {
        // Callbacks take no time, so the length is 0.2 + 0.1 + 0.2 = 0.5 s. Both moves are linear,
        // which lets the tests work out x at a given frame by simple proportion.
        return Tween::Sequence()
            .AppendCallback(Record("begin"))
            .Append(Tween::MoveLocal(t, {1.0f, 0.0f, 0.0f}, 0.2f).SetEase(Ease::Linear).OnComplete(Record("first")))
            .AppendInterval(0.1f)
            .AppendCallback(Record("callback"))
            .Append(Tween::MoveLocal(t, {3.0f, 0.0f, 0.0f}, 0.2f).SetEase(Ease::Linear).OnComplete(Record("second")))
            .OnComplete(Record("done"));
    }
};

TEST_F(SequenceTest, StepsRunInOrderFrameByFrame) {
    SequenceHandle sequence = MakeSteps();
    EXPECT_FLOAT_EQ(sequence.Duration(), 0.5f);
    Frames(1);  // starts: the leading callback runs, the first move captures its start
    EXPECT_EQ(events, Events({"begin"}));
    EXPECT_EQ(sequence.Elapsed(), 0.0f);

    struct Expected {
        float x;
        Events events;
    };
    // One row per 0.1 s after the starting frame. The first move is half-way at 0.1 s and ends at
    // 0.2 s; the interval holds x at 1 until 0.3 s; the second move goes from 1 to 3, so it passes
    // 2 at 0.4 s and ends at 0.5 s.
    const Expected frames[] = {
        {0.5f, {"begin"}},
        {1.0f, {"begin", "first"}},
        {1.0f, {"begin", "first", "callback"}},
        {2.0f, {"begin", "first", "callback"}},
        {3.0f, {"begin", "first", "callback", "second", "done"}},
    };
    int frame = 0;
    for (const Expected& e : frames) {
        ++frame;
        Frames(1);
        EXPECT_NEAR(t.LocalPosition().x, e.x, 1e-4f) << "frame " << frame;
        EXPECT_EQ(events, e.events) << "frame " << frame;
        // The fifth frame completes the sequence, so elapsed time is compared only while it is
        // still running.
        if (frame < 5) {
            EXPECT_NEAR(sequence.Elapsed(), 0.1f * static_cast<float>(frame), 1e-5f) << "frame " << frame;
        }
    }
    EXPECT_FALSE(sequence.IsActive());
    // Further frames must not repeat a step or the completion, so the log keeps its five entries.
    Frames(5);
    EXPECT_EQ(events.size(), 5u);
}

TEST_F(SequenceTest, TimeLeftOverFromAStepGoesOnToTheNext) {
    SequenceHandle sequence = MakeSteps();
    Frames(1);
    Frames(1, 0.25f);  // the first move ends 0.05 s into the interval
    // Compared exactly, not within a tolerance: a move that has ended must sit on its end value
    // even when the frame overshoots it.
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
    EXPECT_EQ(events, Events({"begin", "first"}));
    Frames(1, 0.25f);  // 0.05 s finishes the interval, 0.2 s the second move
    EXPECT_EQ(t.LocalPosition().x, 3.0f);
    EXPECT_EQ(events, Events({"begin", "first", "callback", "second", "done"}));
    EXPECT_FALSE(sequence.IsActive());

    // The log and the position are shared with the first half of the test, so both are reset
    // before the second run.
    events.clear();
    t.SetLocalPosition({0.0f, 0.0f, 0.0f});
    // The returned handle is dropped at once, yet the sequence still runs: the handle does not
    // keep it alive.
    MakeSteps();
    Frames(1);
    Frames(1, 10.0f);  // one long frame runs everything, in order
    EXPECT_EQ(events, Events({"begin", "first", "callback", "second", "done"}));
}

// Had both turns captured their start when they were made, the second would run from 5 to 8
// degrees of pitch. Capturing late, the first goes from 5 to 2 and the second from 2 back to 5.
TEST_F(SequenceTest, RelativeTurnsCaptureTheirStartWhenTheirTurnComes) {
    // The recoil: kick the camera up 3 degrees, then back down 3 degrees.
    t.SetLocalEulerAngles({5.0f, 20.0f, 0.0f});
    const Quaternion rest = t.LocalRotation();
    SequenceHandle recoil =
        Tween::Sequence()
            .Append(Tween::RotateLocal(t, Vector3{-3.0f, 0.0f, 0.0f}, 0.1f).SetRelative().SetEase(Ease::OutQuad))
            .Append(Tween::RotateLocal(t, Vector3{3.0f, 0.0f, 0.0f}, 0.2f).SetRelative().SetEase(Ease::InOutSine));
    Frames(2);
    // DeltaAngle compares the pitch by angular difference, so a reading that differs by a full
    // turn would still match.
    EXPECT_NEAR(Angles::DeltaAngle(2.0f, t.LocalEulerAngles().x), 0.0f, 0.01f);
    Frames(1);
    EXPECT_NEAR(Angles::DeltaAngle(3.5f, t.LocalEulerAngles().x), 0.0f, 0.01f);  // InOutSine half-way
    Frames(1);
    EXPECT_FALSE(recoil.IsActive());
    EXPECT_TRUE(Angles::SameRotation(t.LocalRotation(), rest, 0.001f));
}

TEST_F(SequenceTest, AnAppendedTweenIsRunByItsSequenceOnly) {
    // The child shares its target with the fixture's `value`, so the kill by target below would
    // find it if it were still a tween of its own.
    TweenHandle child = ValueTween(1.0f, 0.2f).SetTarget(&value);
    SequenceHandle sequence = Tween::Sequence().AppendInterval(0.3f).Append(child);
    Frames(1);
    Frames(2);
    EXPECT_TRUE(child.IsActive());
    EXPECT_EQ(child.Elapsed(), 0.0f);
    EXPECT_EQ(value, 0.0f);  // waiting for its turn, not running on its own

    // Once appended, the child ignores Kill and Complete through its own handle; both calls must
    // leave it active and `value` unwritten.
    child.Kill();
    child.Complete();
    EXPECT_EQ(Tween::Kill(&value), 0);  // found only through its sequence
    EXPECT_TRUE(child.IsActive());
    EXPECT_EQ(value, 0.0f);

    // Changed while the child still waits, to show that its getter is read when its turn comes.
    // Half of its 0.2 s then gives 0.5 + 0.5 * 0.5 = 0.75.
    value = 0.5f;
    Frames(1);  // the interval ends; the tween starts from 0.5
    EXPECT_EQ(value, 0.5f);
    Frames(1);
    EXPECT_NEAR(value, 0.75f, 1e-4f);
    EXPECT_NEAR(child.Elapsed(), 0.1f, 1e-5f);
    EXPECT_NEAR(sequence.Elapsed(), 0.4f, 1e-5f);

    // Killing the sequence ends the child too, although the child's own Kill had no effect.
    sequence.Kill();
    EXPECT_FALSE(child.IsActive());
}

// Both runs stop 0.1 s into the first move, where x is 0.5. A plain kill leaves it there and fires
// nothing; a completing kill carries out the remaining steps in order and fires their completions.
TEST_F(SequenceTest, KillingASequenceWithAndWithoutCompleting) {
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "kill");
        events.clear();
        t.SetLocalPosition({0.0f, 0.0f, 0.0f});
        SequenceHandle sequence =
            Tween::Sequence()
                .Append(Tween::MoveLocal(t, {1.0f, 0.0f, 0.0f}, 0.2f).SetEase(Ease::Linear).OnComplete(Record("first")))
                .AppendCallback(Record("callback"))
                .AppendInterval(1.0f)
                .Append(Tween::MoveLocal(t, {1.0f, 2.0f, 0.0f}, 0.2f).OnComplete(Record("second")))
                .OnComplete(Record("done"));
        Frames(2);
        sequence.Kill(complete);
        EXPECT_FALSE(sequence.IsActive());
        if (complete) {
            EXPECT_EQ(events, Events({"first", "callback", "second", "done"}));
            EXPECT_EQ(t.LocalPosition(), Vector3(1.0f, 2.0f, 0.0f));
        } else {
            EXPECT_TRUE(events.empty());
            EXPECT_NEAR(t.LocalPosition().x, 0.5f, 1e-4f);
        }
        // Twenty frames are 2 s, longer than the whole 1.4 s sequence, so a step that survived the
        // kill would show up here.
        const Vector3 after = t.LocalPosition();
        const std::size_t count = events.size();
        Frames(20);
        EXPECT_EQ(events.size(), count);
        EXPECT_EQ(t.LocalPosition(), after);
    }
}

// The outer length is 0.25 delay + 0.5 tween + 0.5 inner sequence = 1.25 s. The inner sequence
// starts at 0.75 s and its tween at 0.95 s, so at 1.1 s that tween is half-way through its 0.3 s.
TEST_F(SequenceTest, DurationCountsTweensDelaysIntervalsAndNestedSequences) {
    SequenceHandle inner = Tween::Sequence().AppendInterval(0.2f).Append(ValueTween(1.0f, 0.3f));
    SequenceHandle outer = Tween::Sequence()
                               .Append(ValueTween(2.0f, 0.5f).SetDelay(0.25f))
                               .Append(inner)
                               .AppendCallback(Record("end"));
    EXPECT_FLOAT_EQ(inner.Duration(), 0.5f);
    EXPECT_FLOAT_EQ(outer.Duration(), 1.25f);
    Frames(1);
    Frames(5);  // 0.25 s into the first tween's move
    EXPECT_NEAR(value, 1.0f, 1e-4f);
    EXPECT_NEAR(outer.Elapsed(), 0.5f, 1e-5f);
    Frames(6);  // 0.15 s into the inner sequence's tween, from 2 towards 1
    EXPECT_NEAR(value, 1.5f, 1e-4f);
    Frames(1);  // 1.2 s
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(outer.IsActive());
    // This frame reaches 1.3 s, past the 1.25 s end, so the last callback runs and both sequences
    // finish together.
    Frames(1);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(events, Events({"end"}));
    EXPECT_FALSE(inner.IsActive());
    EXPECT_FALSE(outer.IsActive());
}

// With the time scale at zero, only the sequence on real time advances. Its tween was not given a
// time kind of its own, yet it finishes, because the sequence's clock drives its steps.
TEST_F(SequenceTest, StepsFollowTheSequencesClock) {
    world.GetClock().SetTimeScale(0.0f);
    Tween::Sequence().Append(ValueTween(1.0f, 0.2f)).AppendCallback(Record("callback")).SetTimeKind(TimeKind::Real);
    SequenceHandle paused = Tween::Sequence().AppendInterval(0.1f).AppendCallback(Record("paused"));
    Frames(1);
    Frames(2);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(events, Events({"callback"}));
    EXPECT_TRUE(paused.IsActive());
}

TEST_F(SequenceTest, EmptySequenceCompletesAtItsFirstPhaseAndBadAppendsAreRefused) {
    LogCapture log;
    int completions = 0;
    Tween::Sequence().OnComplete([&] { ++completions; });
    Frames(1);
    EXPECT_EQ(completions, 1);

    // One frame is enough to start this sequence; from then on an append is refused with a warning
    // and the duration stays 1 s.
    SequenceHandle running = Tween::Sequence().AppendInterval(1.0f);
    Frames(1);
    running.AppendCallback(Record("late"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "before the sequence starts"));
    EXPECT_FLOAT_EQ(running.Duration(), 1.0f);

    // A tween that has started can no longer be appended: the other sequence stays empty, and the
    // tween keeps running by itself.
    TweenHandle started = ValueTween(1.0f, 1.0f);
    Frames(1);
    SequenceHandle other = Tween::Sequence().Append(started);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has started"));
    EXPECT_EQ(other.Duration(), 0.0f);

    // Appending a sequence to itself, or to one it already contains, would form a cycle, so both
    // are refused. Nesting `self` in `parent` is allowed and adds no warning, which makes four in
    // all with the two above.
    SequenceHandle self = Tween::Sequence();
    self.Append(self);
    SequenceHandle parent = Tween::Sequence().Append(self);
    self.Append(parent);
    EXPECT_EQ(log.Count(LogLevel::Warning), 4);

    Frames(20);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(started.IsActive());  // it ran to its end on its own
    EXPECT_EQ(value, 1.0f);
}

// The first move acts on a living object and still completes. The sequence ends when it comes to
// the move whose object is gone, so neither the later callback nor its own completion runs.
TEST_F(SequenceTest, ASequenceWhoseTweensObjectIsDestroyedIsDroppedWithoutCompletion) {
    SceneObject& target = scene.CreateObject("Target");
    SequenceHandle sequence =
        Tween::Sequence()
            .Append(Tween::MoveLocal(obj.GetTransform(), {1.0f, 0.0f, 0.0f}, 0.2f).OnComplete(Record("first")))
            .Append(Tween::MoveLocal(target.GetTransform(), {1.0f, 0.0f, 0.0f}, 0.2f).OnComplete(Record("second")))
            .AppendCallback(Record("callback"))
            .OnComplete(Record("done"));
    Frames(2);
    world.Destroy(target);
    Frames(10);
    EXPECT_EQ(events, Events({"first"}));
    EXPECT_FALSE(sequence.IsActive());
}

}  // namespace
}  // namespace engine::tests
