// The tween step of a frame must allocate nothing; this binary counts every allocation
// through the global operator new.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "support/AllocationCounter.h"
#include "tests/engine/tween/TweenTestWorld.h"

namespace engine::tests {
namespace {

TEST_F(TweenTest, AFrameOfAThousandRunningTweensAllocatesNothing) {
    std::vector<float> values(400, 0.0f);
    for (std::size_t i = 0; i < values.size(); ++i) {
        Tween::To([&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 1.0f, 100.0f)
            .SetTarget(&values[i]);
    }
    for (int i = 0; i < 200; ++i) {
        Transform& t = obj.CreateChild("Mover").GetTransform();
        Tween::Move(t, {1.0f, 2.0f, 3.0f}, 100.0f).SetEase(Ease::InOutSine);
        Tween::RotateLocal(t, Vector3{0.0f, 170.0f, 0.0f}, 100.0f).SetEase(Ease::OutElastic);
    }
    for (int i = 0; i < 100; ++i) {
        Transform& t = obj.CreateChild("Kicker").GetTransform();
        Tween::Sequence()
            .Append(Tween::LocalScale(t, {2.0f, 2.0f, 2.0f}, 50.0f).SetRelative())
            .AppendInterval(1.0f)
            .Append(Tween::MoveLocal(t, {0.0f, 1.0f, 0.0f}, 50.0f).SetRelative().SetTimeKind(TimeKind::Real));
        Tween::Sequence().AppendInterval(0.05f).Append(Tween::RotateLocal(t, Vector3{-3.0f, 0.0f, 0.0f}, 50.0f));
    }
    EXPECT_EQ(world.GetModule<TweenManager>().ActiveCount(), 1000);
    Frames(3);  // every tween has started; sequences are into their tweens

    testsupport::AllocationCounter allocations;
    Frames(10);
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(world.GetModule<TweenManager>().ActiveCount(), 1000);
    EXPECT_GT(values[0], 0.0f);
}

}  // namespace
}  // namespace engine::tests

namespace engine::tests {
namespace {

// A big capture, as a shot's completion carries (the hit and what it refers to), still fits.
struct ShotLike {
    std::array<float, 30> payload{};
    std::shared_ptr<int> anchor;
};

// One round of what a rifle's shot makes: fades with getters, setters and completions, a
// speed-based move whose completion carries a large capture, and a recoil sequence of two
// relative turns and a callback step. The captures hold a shared pointer, as Refs do.
void MakeShotTweens(Transform& camera, Transform& bullet, float& alpha, int& completions,
                    const std::shared_ptr<int>& anchor) {
    Tween::To(
        &alpha, [&alpha, anchor] { return alpha; }, [&alpha, anchor](float v) { alpha = v; }, 1.0f, 0.2f)
        .OnComplete([&completions, anchor] { ++completions; });
    ShotLike shot;
    shot.anchor = anchor;
    Tween::Move(bullet, {0.0f, 0.0f, 40.0f}, 400.0f).SetSpeedBased().OnComplete([&completions, shot] {
        completions += shot.payload[0] == 0.0f ? 1 : 0;
    });
    Tween::Sequence()
        .Append(Tween::RotateLocal(camera, Vector3{-3.0f, 0.0f, 0.0f}, 0.1f).SetRelative())
        .Append(Tween::RotateLocal(camera, Vector3{3.0f, 0.0f, 0.0f}, 0.1f).SetRelative())
        .AppendCallback([&completions, anchor] { ++completions; })
        .OnComplete([&completions] { ++completions; });
}

TEST_F(TweenTest, MakingTweensAndSequencesWithCallbacksAllocatesNothingOnceWarm) {
    Transform& camera = obj.CreateChild("Camera").GetTransform();
    Transform& bullet = obj.CreateChild("Bullet").GetTransform();
    float alpha = 0.0f;
    int completions = 0;
    auto anchor = std::make_shared<int>(0);
    // Warm-up rounds size the pool, its free list and the sequences' step lists.
    for (int round = 0; round < 3; ++round) {
        MakeShotTweens(camera, bullet, alpha, completions, anchor);
        Frames(5);
    }
    ASSERT_EQ(completions, 3 * 4);

    std::uint64_t allocations = 0;
    for (int round = 0; round < 5; ++round) {
        testsupport::AllocationCounter counter;
        MakeShotTweens(camera, bullet, alpha, completions, anchor);
        Frames(5);
        allocations += counter.Count();
    }
    EXPECT_EQ(allocations, 0u);
    // Every round ran to its end: the fade, the bullet, the callback step and the sequence.
    EXPECT_EQ(completions, 8 * 4);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    EXPECT_EQ(world.GetModule<TweenManager>().ActiveCount(), 0);
    // The captures went with their tweens: only this test's own pointer is left.
    EXPECT_EQ(anchor.use_count(), 1);
}

TEST_F(TweenTest, ALongerSequenceThanAnyBeforeGrowsItsStepsAndStillRunsInOrder) {
    std::vector<int> order;
    Tween::Sequence().AppendCallback([&] { order.push_back(1); });
    Frames(2);
    // Five steps where the pooled list held one: the list grows, the steps run in order.
    auto seq = Tween::Sequence();
    for (int i = 2; i <= 6; ++i) seq.AppendCallback([&order, i] { order.push_back(i); });
    Frames(2);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace engine::tests
