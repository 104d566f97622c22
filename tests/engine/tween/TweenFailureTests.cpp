/*
 * Makes callbacks, setters and getters throw inside running tweens and checks how far the damage
 * spreads. An exception from a completion or a sequence callback is logged and the work around it
 * goes on; one from a getter or setter also ends the tween, together with the sequence that holds
 * it. The tests that throw create a LogCapture before stepping frames, so the errors can be
 * counted or searched. The last test covers callbacks that kill, make or complete tweens in the
 * middle of a step.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "tests/engine/tween/TweenTestWorld.h"

namespace engine::tests {
namespace {

// The thrower is made between two healthy tweens with the same 0.3 s length, so all three end in
// the fourth frame. Its own value still reaches 2, because only the completion fails.
TEST_F(TweenTest, AThrowingCompletionIsLoggedAndTheOthersStillComplete) {
    LogCapture log;
    float a = 0.0f;
    float c = 0.0f;
    int completions = 0;
    Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.3f).OnComplete([&] { ++completions; });
    TweenHandle thrower = ValueTween(2.0f, 0.3f).OnComplete([] { throw std::runtime_error("boom"); });
    Tween::To([&] { return c; }, [&](float v) { c = v; }, 3.0f, 0.3f).OnComplete([&] { ++completions; });
    Frames(4);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(c, 3.0f);
    EXPECT_FALSE(thrower.IsActive());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

TEST_F(TweenTest, ANonStandardExceptionIsLoggedToo) {
    LogCapture log;
    // An int is not derived from std::exception, so a handler for that type alone would miss it.
    // The zero duration makes the completion run in the first frame.
    ValueTween(1.0f, 0.0f).OnComplete([] { throw 42; });
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "non-standard"));
}

TEST_F(TweenTest, AThrowingSequenceCallbackIsLoggedAndTheSequenceGoesOn) {
    LogCapture log;
    std::vector<std::string> expected = {"before", "after", "done"};
    Tween::Sequence()
        .AppendCallback(Record("before"))
        .AppendCallback([] { throw std::runtime_error("callback broke"); })
        .Append(ValueTween(1.0f, 0.1f))
        .AppendCallback(Record("after"))
        .OnComplete(Record("done"));
    // The first frame runs both leading callbacks and starts the tween; the second adds 0.1 s,
    // which ends the tween and lets the remaining steps follow.
    Frames(2);
    EXPECT_EQ(events, expected);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "callback broke"));
}

TEST_F(TweenTest, AThrowingSetterKillsOnlyItsTweenAndItsSequence) {
    LogCapture log;
    int completions = 0;
    // Each call makes a new tween, so the lone one and the one inside the sequence fail
    // separately.
    auto broken = [] {
        return Tween::To([] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 0.5f);
    };
    TweenHandle alone = broken().OnComplete([&] { ++completions; });
    SequenceHandle sequence =
        Tween::Sequence().Append(broken()).AppendCallback(Record("never")).OnComplete(Record("never"));
    TweenHandle fine = ValueTween(1.0f, 0.5f).OnComplete([&] { ++completions; });
    Frames(10);
    EXPECT_FALSE(alone.IsActive());
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(completions, 1);  // only the fine one
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);  // once per broken tween, not once per frame
}

TEST_F(TweenTest, AThrowingGetterKillsItsTweenAtTheStart) {
    LogCapture log;
    int writes = 0;
    TweenHandle tween =
        Tween::To([]() -> float { throw std::runtime_error("getter broke"); }, [&](float) { ++writes; }, 1.0f, 0.5f);
    // Five frames reach only 0.4 s of the 0.5 s duration, so the tween cannot have ended by
    // running out.
    Frames(5);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "getter broke"));
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweensWhileTweensRun) {
    // A completion that kills everything, including a tween that has not had its step in
    // this frame yet, and makes a new one: nothing runs twice or after being killed.
    int laterCompletions = 0;
    // Declared outside the callback, which captures it by reference and fills it in when it runs.
    TweenHandle replacement;
    ValueTween(1.0f, 0.1f).OnComplete([&] {
        Tween::KillAll();
        replacement = ValueTween(5.0f, 0.1f);
    });
    TweenHandle later = ValueTween(2.0f, 0.1f).OnComplete([&] { ++laterCompletions; });
    // Both tweens are due in the second frame. The first one's completion kills the other before
    // its turn, so the later completion must not run.
    Frames(2);
    EXPECT_EQ(laterCompletions, 0);
    EXPECT_FALSE(later.IsActive());
    EXPECT_TRUE(replacement.IsActive());
    Frames(2);
    EXPECT_EQ(value, 5.0f);

    // A sequence that completes itself from one of its own callbacks.
    SequenceHandle sequence;
    // The callback captures the handle by reference, and it is assigned before the first frame
    // runs the callback. Completing from inside then finishes the one-second tween and the later
    // steps within that single frame, with `done` logged once.
    sequence = Tween::Sequence()
                   .AppendCallback([&] { sequence.Complete(); })
                   .Append(ValueTween(9.0f, 1.0f))
                   .AppendCallback(Record("last"))
                   .OnComplete(Record("done"));
    Frames(1);
    EXPECT_EQ(value, 9.0f);
    EXPECT_EQ(events, std::vector<std::string>({"last", "done"}));
    EXPECT_FALSE(sequence.IsActive());
}

}  // namespace
}  // namespace engine::tests
