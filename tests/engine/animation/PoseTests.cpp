// Clips that pose a figure: bones keyed by path, sampled every frame, blended across fades.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerBuilder.h"
#include "engine/core/World.h"
#include "engine/math/Angles.h"

using namespace engine;

namespace {

// Makes a curve with rotation keys alone, each a time in seconds and a yaw in degrees. The
// positions stay empty, so such a curve leaves the bone's position at rest.
BoneCurve Turn(std::string path, std::initializer_list<std::pair<float, float>> yawKeys) {
    BoneCurve curve;
    curve.path = std::move(path);
    for (const auto& [time, yaw] : yawKeys) curve.rotations.push_back({time, Angles::FromEuler({0.0f, yaw, 0.0f})});
    return curve;
}

// Brings a yaw above 180 down by a full turn, so 350 reads as -10 and small turns to either side
// compare as small numbers; 180 itself stays 180.
float YawOf(const Transform& t) {
    const float yaw = Angles::ToEuler(t.LocalRotation()).y;
    return yaw > 180.0f ? yaw - 360.0f : yaw;
}

/// A figure of three bones under an animator: Hips, Hips/Arm and Hips/Head.
class PoseTest : public ::testing::Test {
protected:
    // Creates the bones before the scene awakes, so that the animator can find them by path. Paths
    // start below the animator's own object, which is why Figure does not appear in them. The
    // head's offset and angle are set here too, as they are what unkeyed parts return to.
    void Build(const std::shared_ptr<const AnimatorController>& controller) {
        SceneObject& root = scene.CreateObject("Figure");
        hips = &root.CreateChild("Hips").GetTransform();
        arm = &hips->Owner().CreateChild("Arm").GetTransform();
        head = &hips->Owner().CreateChild("Head").GetTransform();
        head->SetLocalPosition({0.0f, 0.6f, 0.0f});
        head->SetLocalEulerAngles({0.0f, 10.0f, 0.0f});  // its rest pose
        animator = &root.AddComponent<Animator>();
        animator->SetController(controller);
        world.AwakeScene(scene);
    }

    World world;
    Scene& scene = world.CreateScene("Poses");
    // Null until Build has run, so each test calls Build before it touches a bone.
    Transform* hips = nullptr;
    Transform* arm = nullptr;
    Transform* head = nullptr;
    Animator* animator = nullptr;
};

TEST_F(PoseTest, KeysAreInterpolatedAndLoopingClipsWrap) {
    AnimatorControllerBuilder b("Walker");
    b.AddState("Walk", 1.0f, true).Bone(Turn("Hips/Arm", {{0.0f, 0.0f}, {1.0f, 80.0f}}));
    Build(b.Build());

    world.StepFrames(5, 0.1f);  // 0.5 s into the clip: halfway between the keys
    EXPECT_NEAR(YawOf(*arm), 40.0f, 0.01f);
    world.StepFrames(7, 0.1f);  // 1.2 s: wrapped to 0.2 s
    // 0.2 of the way from 0 to 80 is 16. A clip that stopped at its end would show 80.
    EXPECT_NEAR(YawOf(*arm), 16.0f, 0.01f);
}

TEST_F(PoseTest, ClipsThatDoNotLoopHoldTheirLastKey) {
    AnimatorControllerBuilder b("Once");
    BoneCurve rise;
    rise.path = "Hips";
    // The last key is at 0.5 s although the clip lasts 1 s, so the value must hold both for the
    // rest of the clip and after its end. Halfway between the keys, at 0.25 s, the height is 0.75.
    rise.positions = {{0.0f, {0.0f, 1.0f, 0.0f}}, {0.5f, {0.0f, 0.5f, 0.0f}}};
    b.AddState("Crouch", 1.0f, false).Bone(rise);
    Build(b.Build());

    world.StepFrames(2, 0.125f);  // 0.25 s: halfway down
    EXPECT_NEAR(hips->LocalPosition().y, 0.75f, 1e-4f);
    world.StepFrames(20, 0.125f);  // long past the end
    EXPECT_NEAR(hips->LocalPosition().y, 0.5f, 1e-4f);
}

TEST_F(PoseTest, CrossFadeBlendsThePosesAndUnkeyedBonesFadeToRest) {
    AnimatorControllerBuilder b("Agent");
    b.AddTrigger("Run");
    // A curve with one key gives the same pose at all times, so the changes seen below come from
    // the fade alone.
    b.AddState("Idle", 1.0f, true)
        .Bone(Turn("Hips/Arm", {{0.0f, 0.0f}}))
        .Bone(Turn("Hips/Head", {{0.0f, 50.0f}}));
    b.AddState("Run", 1.0f, true).Bone(Turn("Hips/Arm", {{0.0f, 60.0f}}));  // the head is not keyed
    b.AddTransition("Idle", "Run").Trigger("Run").Duration(0.4f);
    Build(b.Build());

    world.Step(0.1f);
    EXPECT_NEAR(YawOf(*head), 50.0f, 0.01f);
    animator->SetTrigger("Run");
    world.StepFrames(2, 0.1f);  // half of the 0.4 s fade
    ASSERT_TRUE(animator->IsInTransition());
    // Halfway from Idle's 0 to Run's 60 is 30. The head also reads 30, but by another route: from
    // 50 towards its rest angle of 10.
    EXPECT_NEAR(YawOf(*arm), 30.0f, 0.01f);
    EXPECT_NEAR(YawOf(*head), 30.0f, 0.01f) << "halfway from 50 back to the rest pose of 10";
    // Five frames make 0.5 s, one more than the 0.4 s fade needs, so rounding cannot leave it
    // unfinished.
    world.StepFrames(3, 0.1f);
    ASSERT_FALSE(animator->IsInTransition());
    EXPECT_NEAR(YawOf(*arm), 60.0f, 0.01f);
    EXPECT_NEAR(YawOf(*head), 10.0f, 0.01f);
    EXPECT_NEAR(head->LocalPosition().y, 0.6f, 1e-5f) << "unkeyed positions stay at rest";
}

TEST_F(PoseTest, TimeScaleZeroFreezesThePose) {
    AnimatorControllerBuilder b("Walker");
    b.AddState("Walk", 1.0f, true).Bone(Turn("Hips/Arm", {{0.0f, 0.0f}, {1.0f, 80.0f}}));
    Build(b.Build());
    world.StepFrames(3, 0.1f);
    const float before = YawOf(*arm);
    world.GetClock().SetTimeScale(0.0f);
    world.StepFrames(10, 0.1f);
    EXPECT_FLOAT_EQ(YawOf(*arm), before);
    world.GetClock().SetTimeScale(1.0f);
    world.Step(0.1f);
    // The clip turns 80 degrees a second, so one step of 0.1 s adds 8. The ten frozen frames are
    // not made up for.
    EXPECT_NEAR(YawOf(*arm), before + 8.0f, 0.01f);
}

TEST_F(PoseTest, BonesAFigureLacksAreSkipped) {
    // The missing bone comes first, so the test also shows that a skipped curve does not keep the
    // next one from being bound.
    AnimatorControllerBuilder b("Civilian");
    b.AddState("Fear", 1.0f, true)
        .Bone(Turn("Hips/Tail", {{0.0f, 30.0f}}))
        .Bone(Turn("Hips/Arm", {{0.0f, 30.0f}}));
    Build(b.Build());
    world.Step(0.1f);
    EXPECT_EQ(animator->BoundBoneCount(), 1);
    EXPECT_NEAR(YawOf(*arm), 30.0f, 0.01f);
}

TEST(PoseValidation, BadCurvesAreRefusedNamingTheBone) {
    struct Case {
        const char* mention;
        BoneCurve curve;
    } cases[] = {
        {"outside the clip", Turn("Hips", {{1.5f, 0.0f}})},
        {"no keys", BoneCurve{"Hips", {}, {}}},
        {"leading", Turn("/Hips", {{0.0f, 0.0f}})},
    };
    for (const Case& c : cases) {
        AnimatorControllerBuilder b("Bad");
        // Stands outside the try block, so a curve has to be accepted here and refused by Build.
        b.AddState("Idle", 1.0f, true).Bone(c.curve);
        try {
            b.Build();
            ADD_FAILURE() << c.mention << " was accepted";
        } catch (const std::invalid_argument& e) {
            // Each message must contain the row's fragment, so a curve refused for some other
            // reason does not pass.
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
        }
    }
    AnimatorControllerBuilder twice("Twice");
    // Two curves for one bone in the same state are refused even though their keys are at
    // different times; they are not merged.
    twice.AddState("Idle", 1.0f, true).Bone(Turn("Hips", {{0.0f, 0.0f}})).Bone(Turn("Hips", {{0.5f, 0.0f}}));
    EXPECT_THROW(twice.Build(), std::invalid_argument);
}

}  // namespace
