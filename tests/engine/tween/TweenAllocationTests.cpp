// The tween step of a frame must allocate nothing; this binary counts every allocation
// through the global operator new.

#include <gtest/gtest.h>

#include <cstdlib>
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
