// Animators raise events every frame on every agent, so a steady frame must not allocate.
// This binary counts global allocations while a test asks it to.
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#include "engine/animation/AnimationEventReceiverOf.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerBuilder.h"
#include "engine/core/World.h"
#include "engine/math/Angles.h"

using testsupport::AllocationCounter;

namespace {

// Receives the events of the first test. Its handlers only change an integer, so they add no
// allocations of their own to the measured frames.
class ShotCounter : public engine::Component, public engine::AnimationEventReceiverOf<ShotCounter> {
    LONGSHOT_COMPONENT(ShotCounter)
public:
    static void DescribeAnimationEvents(engine::AnimationEventSet<ShotCounter>& e) {
        e.On("OnShot", &ShotCounter::OnShot).On("Mark", &ShotCounter::Mark);
    }
    int shots = 0;

private:
    void OnShot() { ++shots; }
    // Only a label with text counts, so a lost string argument would show up as a missing count.
    void Mark(const std::string& label) { shots += label.empty() ? 0 : 1; }
};

}  // namespace

TEST(AnimationAllocation, SteadyFramesWithEventsAndFadesAllocateNothing) {
    engine::AnimatorControllerBuilder b("Shooter");
    b.AddTrigger("Shooting").AddTrigger("Stop").AddFloat("ShootingSpeedMul", 1.0f);
    b.AddState("Idle", 0.5f, true).Event(0.25f, "Mark", std::string("idle"));
    // Each 0.3 second loop raises OnShot twice, which keeps events coming during the measurement.
    b.AddState("Shoot", 0.3f, true).SpeedParameter("ShootingSpeedMul").Event(0.1f, "OnShot").Event(0.2f, "OnShot");
    b.AddTransition("Idle", "Shoot").Trigger("Shooting").Duration(0.1f);
    b.AddTransition("Shoot", "Idle").Trigger("Stop").Duration(0.1f);
    auto controller = b.Build();

    engine::World world;
    engine::Scene& scene = world.CreateScene("A");
    std::vector<ShotCounter*> counters;
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < 10; ++i) {
        engine::SceneObject& o = scene.CreateObject("Agent");
        animators.push_back(&o.AddComponent<engine::Animator>());
        animators.back()->SetController(controller);
        counters.push_back(&o.AddComponent<ShotCounter>());
    }
    world.AwakeScene(scene);
    world.StepFrames(10, 0.05f);  // warm up: tables built, buffers sized

    int before = 0;
    // The warm-up frames raise events too, so their count is taken now and subtracted at the end.
    for (ShotCounter* c : counters) before += c->shots;
    std::size_t allocations = 0;
    {
        // The block limits counting to the stepped frames. The result is copied out before the
        // block ends, and the assertions stay outside because they may allocate themselves.
        AllocationCounter counter;
        for (int frame = 0; frame < 60; ++frame) {
            // Triggers are set on frames 0, 20 and 40 as Shooting, Stop and Shooting, so fades in
            // both directions fall inside the measurement.
            if (frame % 20 == 0) {
                for (engine::Animator* a : animators) a->SetTrigger(frame % 40 == 0 ? "Shooting" : "Stop");
            }
            world.Step(0.05f);
        }
        allocations = counter.Count();
    }
    int after = 0;
    for (ShotCounter* c : counters) after += c->shots;
    // Guards against a pass in which nothing happened. About 2 of the 3 seconds are spent in
    // Shoot, and two shots per 0.3 seconds give some 13 an agent, or 130 for ten agents, before
    // the idle marks are added.
    EXPECT_GT(after - before, 100) << "events were raised during the measured frames";
    EXPECT_EQ(allocations, 0u);
}

TEST(AnimationAllocation, PosingBonesAcrossFadesAllocatesNothing) {
    engine::AnimatorControllerBuilder b("Figure");
    b.AddTrigger("Run").AddTrigger("Stop");
    // Makes a curve with two keys that turns the bone from rest to the given yaw over half a
    // second while lifting it by 0.1.
    auto curve = [](const char* path, float yaw) {
        engine::BoneCurve c;
        c.path = path;
        c.rotations = {{0.0f, engine::IdentityRotation()}, {0.5f, engine::Angles::FromEuler({0.0f, yaw, 0.0f})}};
        c.positions = {{0.0f, engine::Vector3(0.0f)}, {0.5f, engine::Vector3(0.0f, 0.1f, 0.0f)}};
        return c;
    };
    // The two states share only the hips. The head is moved by Idle alone and the left leg by Run
    // alone, so a fade has to blend bones that just one side animates.
    b.AddState("Idle", 1.0f, true).Bone(curve("Hips", 10.0f)).Bone(curve("Hips/Head", 5.0f));
    b.AddState("Run", 0.6f, true).Bone(curve("Hips", 40.0f)).Bone(curve("Hips/LegL", 60.0f));
    b.AddTransition("Idle", "Run").Trigger("Run").Duration(0.2f);
    b.AddTransition("Run", "Idle").Trigger("Stop").Duration(0.2f);
    auto controller = b.Build();

    engine::World world;
    engine::Scene& scene = world.CreateScene("A");
    std::vector<engine::Animator*> animators;
    std::vector<engine::Transform*> legs;
    for (int i = 0; i < 10; ++i) {
        engine::SceneObject& o = scene.CreateObject("Agent");
        engine::SceneObject& hips = o.CreateChild("Hips");
        hips.CreateChild("Head");
        legs.push_back(&hips.CreateChild("LegL").GetTransform());
        animators.push_back(&o.AddComponent<engine::Animator>());
        animators.back()->SetController(controller);
    }
    world.AwakeScene(scene);
    world.StepFrames(10, 0.05f);

    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        for (int frame = 0; frame < 60; ++frame) {
            if (frame % 20 == 0) {
                for (engine::Animator* a : animators) a->SetTrigger(frame % 40 == 0 ? "Run" : "Stop");
            }
            world.Step(0.05f);
        }
        allocations = counter.Count();
    }
    // Both states together name three different bones: Hips, Hips/Head and Hips/LegL.
    EXPECT_EQ(animators.front()->BoundBoneCount(), 3);
    // The last trigger, on frame 40, is Run. The 20 frames after it last 1 second, well past the
    // 0.2 second fade, so the agents end in Run, the only state that turns the leg.
    EXPECT_GT(engine::Angles::Between(legs.front()->LocalRotation(), engine::IdentityRotation()), 1.0f)
        << "the legs were posed while running";
    EXPECT_EQ(allocations, 0u);
}
