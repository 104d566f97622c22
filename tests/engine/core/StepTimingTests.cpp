// World step timing: off unless asked for, and when on, each part's time goes to its own total.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/World.h"

namespace {

using engine::FramePhase;
using engine::World;

/// A module that spends a known least time in the animation step only.
class SlowAnimation : public engine::WorldModule {
public:
    explicit SlowAnimation(World& world) : WorldModule(world) {}
    void OnPhase(FramePhase phase, float) override {
        if (phase == FramePhase::Animation) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
};

/// A component whose update spends a known least time.
class SlowUpdate : public engine::Component {
    LONGSHOT_COMPONENT(SlowUpdate)
protected:
    void OnUpdate() override { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
};

TEST(StepTimingTest, OffByDefaultAndWhenOnTheTimeGoesToThePartThatSpentIt) {
    World world;
    world.GetModule<SlowAnimation>();
    engine::Scene& scene = world.CreateScene("Timed");
    scene.CreateObject("Slow").AddComponent<SlowUpdate>();
    world.AwakeScene(scene);

    world.StepFrames(2, 1.0f / 60.0f);
    EXPECT_EQ(world.Timings().frames, 0) << "nothing is measured unless asked for";
    EXPECT_TRUE(world.Timings().modules.empty());

    world.SetStepTiming(true);
    world.StepFrames(4, 1.0f / 60.0f);
    const World::StepTimings& t = world.Timings();
    EXPECT_EQ(t.frames, 4);
    // Sleeps last at least as long as asked: 4 x 3 ms in the module, 4 x 2 ms in components.
    EXPECT_GE(t.ModuleSeconds(&typeid(SlowAnimation)), 0.012);
    EXPECT_GE(t.PhaseSeconds(FramePhase::Animation), 0.012);
    EXPECT_GE(t.components, 0.008);
    // The module's time is booked to its own phase, one entry for each phase it ran in.
    int animationEntries = 0;
    for (const auto& m : t.modules) {
        if (m.module == std::type_index(typeid(SlowAnimation)) && m.phase == FramePhase::Animation) ++animationEntries;
    }
    EXPECT_EQ(animationEntries, 1);

    world.ResetTimings();
    EXPECT_EQ(world.Timings().frames, 0);
    world.SetStepTiming(false);
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(world.Timings().frames, 0) << "turned off, it stops";
}

}  // namespace
