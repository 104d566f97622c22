#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Angles.h"
#include "tests/engine/tween/TweenTestWorld.h"

namespace engine::tests {
namespace {

void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectEulerNear(const Vector3& actual, const Vector3& expected, float tolerance = 0.01f) {
    EXPECT_NEAR(Angles::DeltaAngle(expected.x, actual.x), 0.0f, tolerance) << "x " << actual.x;
    EXPECT_NEAR(Angles::DeltaAngle(expected.y, actual.y), 0.0f, tolerance) << "y " << actual.y;
    EXPECT_NEAR(Angles::DeltaAngle(expected.z, actual.z), 0.0f, tolerance) << "z " << actual.z;
}

TEST_F(TweenTest, MoveTweensTheWorldPositionAndMoveLocalTheLocalOne) {
    Transform& parent = obj.GetTransform();
    parent.SetPosition({10.0f, 0.0f, 0.0f});
    parent.SetEulerAngles({0.0f, 90.0f, 0.0f});  // local +z points along world +x
    Transform& mover = obj.CreateChild("Mover").GetTransform();
    Transform& local = obj.CreateChild("Local").GetTransform();

    // Tweens step in the order they were made: the parent's scale first, then the world
    // move, which is set in world space each step and so lands where it should.
    Tween::LocalScale(parent, {3.0f, 3.0f, 3.0f}, 1.0f).SetEase(Ease::Linear);
    Tween::Move(mover, {10.0f, 4.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);
    Tween::MoveLocal(local, {0.0f, 0.0f, 2.0f}, 1.0f).SetEase(Ease::Linear);
    Frames(1);
    Frames(5);
    ExpectVectorNear(parent.LocalScale(), {2.0f, 2.0f, 2.0f});
    ExpectVectorNear(mover.Position(), {10.0f, 2.0f, 0.0f});
    ExpectVectorNear(local.LocalPosition(), {0.0f, 0.0f, 1.0f});
    Frames(5);
    ExpectVectorNear(mover.Position(), {10.0f, 4.0f, 0.0f});
    ExpectVectorNear(local.LocalPosition(), {0.0f, 0.0f, 2.0f});
    ExpectVectorNear(local.Position(), {16.0f, 0.0f, 0.0f});  // 2 local units at scale 3 along world +x
}

TEST_F(TweenTest, RelativeMoveAddsTheOffsetToTheStartCapturedWhenItRuns) {
    Transform& t = obj.GetTransform();
    int completions = 0;
    Tween::MoveLocal(t, {0.0f, 5.0f, 0.0f}, 0.5f).SetRelative().OnComplete([&] { ++completions; });
    t.SetLocalPosition({1.0f, 2.0f, 3.0f});  // after making the tween, before it starts
    Frames(6);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(t.LocalPosition(), Vector3(1.0f, 7.0f, 3.0f));
}

TEST_F(TweenTest, RelativeLocalRotationTurnsAboutTheLocalAxes) {
    // The recoil: pitch the camera's local rotation up by 3 degrees from wherever it is.
    Transform& camera = obj.GetTransform();
    camera.SetLocalEulerAngles({10.0f, 30.0f, 0.0f});
    Tween::RotateLocal(camera, Vector3{-3.0f, 0.0f, 0.0f}, 0.2f).SetRelative().SetEase(Ease::Linear);
    Frames(2);
    ExpectEulerNear(camera.LocalEulerAngles(), {8.5f, 30.0f, 0.0f});
    Frames(1);
    ExpectEulerNear(camera.LocalEulerAngles(), {7.0f, 30.0f, 0.0f});
}

TEST_F(TweenTest, RelativeWorldRotationUnderATurnedParent) {
    Transform& parent = obj.GetTransform();
    parent.SetEulerAngles({0.0f, 45.0f, 0.0f});
    Transform& child = obj.CreateChild("Child").GetTransform();
    const Quaternion start = child.Rotation();
    const Quaternion offset = Angles::AngleAxis(20.0f, Axis::Right);
    Tween::Rotate(child, offset, 0.1f).SetRelative();
    Frames(2);
    EXPECT_TRUE(Angles::SameRotation(child.Rotation(), start * offset));
    ExpectEulerNear(child.EulerAngles(), {20.0f, 45.0f, 0.0f});
}

TEST_F(TweenTest, RotationsTakeTheShortestWay) {
    struct Case {
        float fromYaw;
        float toYaw;
        float midYaw;  // where linear interpolation is half-way
    };
    const Case cases[] = {
        {350.0f, 10.0f, 0.0f},
        {10.0f, 350.0f, 0.0f},
        {0.0f, 270.0f, 315.0f},
        {170.0f, 190.0f, 180.0f},
    };
    for (const Case& c : cases) {
        for (const bool local : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.fromYaw << " to " << c.toYaw << (local ? " local" : " world"));
            Transform& t = obj.CreateChild("Turner").GetTransform();
            t.SetEulerAngles({0.0f, c.fromYaw, 0.0f});
            if (local) {
                Tween::RotateLocal(t, Angles::FromEuler({0.0f, c.toYaw, 0.0f}), 1.0f).SetEase(Ease::Linear);
            } else {
                Tween::Rotate(t, Vector3{0.0f, c.toYaw, 0.0f}, 1.0f).SetEase(Ease::Linear);
            }
            const float shortest = std::abs(Angles::DeltaAngle(c.fromYaw, c.toYaw));
            Frames(1);
            for (int frame = 1; frame <= 10; ++frame) {
                Frames(1);
                // Never further from the start than the shortest turn takes it.
                const float turned = std::abs(Angles::DeltaAngle(c.fromYaw, t.EulerAngles().y));
                EXPECT_LE(turned, shortest * static_cast<float>(frame) / 10.0f + 0.01f) << "frame " << frame;
                if (frame == 5) ExpectEulerNear(t.EulerAngles(), {0.0f, c.midYaw, 0.0f});
            }
            ExpectEulerNear(t.EulerAngles(), {0.0f, c.toYaw, 0.0f});
        }
    }
}

TEST_F(TweenTest, SpeedBasedMovesAndTurnsLastDistanceOverSpeed) {
    Transform& bullet = obj.GetTransform();
    Transform& turner = obj.CreateChild("Turner").GetTransform();
    int arrivals = 0;
    // A bullet visual: 36 units at 360 units per second.
    TweenHandle move = Tween::Move(bullet, {0.0f, 0.0f, 36.0f}, 360.0f).SetSpeedBased().OnComplete([&] { ++arrivals; });
    // 90 degrees at 180 degrees per second.
    TweenHandle turn = Tween::RotateLocal(turner, Vector3{0.0f, 90.0f, 0.0f}, 180.0f).SetSpeedBased();
    Frames(1);
    EXPECT_NEAR(move.Duration(), 0.1f, 1e-5f);
    EXPECT_NEAR(turn.Duration(), 0.5f, 1e-3f);
    Frames(1);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(bullet.Position(), Vector3(0.0f, 0.0f, 36.0f));
    Frames(3);
    EXPECT_TRUE(turn.IsActive());
    Frames(1);
    EXPECT_FALSE(turn.IsActive());
    ExpectEulerNear(turner.LocalEulerAngles(), {0.0f, 90.0f, 0.0f});
}

TEST_F(TweenTest, TransformTweensHaveTheirTransformAsTarget) {
    Transform& t = obj.GetTransform();
    Transform& other = obj.CreateChild("Other").GetTransform();
    TweenHandle move = Tween::MoveLocal(t, {1.0f, 0.0f, 0.0f}, 1.0f);
    TweenHandle turn = Tween::RotateLocal(t, Vector3{0.0f, 10.0f, 0.0f}, 1.0f);
    TweenHandle elsewhere = Tween::LocalScale(other, {2.0f, 2.0f, 2.0f}, 1.0f);
    Frames(2);
    EXPECT_EQ(Tween::Kill(&t), 2);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(turn.IsActive());
    EXPECT_TRUE(elsewhere.IsActive());
}

TEST_F(TweenTest, TweensOnADestroyedObjectAreDroppedWithoutCompletion) {
    SceneObject& parent = scene.CreateObject("Parent");
    SceneObject& child = parent.CreateChild("Child");
    int completions = 0;
    TweenHandle onParent =
        Tween::Move(parent.GetTransform(), {5.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { ++completions; });
    TweenHandle onChild = Tween::RotateLocal(child.GetTransform(), Vector3{0.0f, 90.0f, 0.0f}, 1.0f).OnComplete([&] {
        ++completions;
    });
    TweenHandle survivor = Tween::MoveLocal(obj.GetTransform(), {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] {
        ++completions;
    });
    Frames(3);
    world.Destroy(parent);
    Frames(1);  // destroyed at the end of this frame
    EXPECT_TRUE(onParent.IsActive());  // not known to be gone until its next step
    onParent.Complete();               // must not touch the dead object, nor complete
    Frames(1);
    EXPECT_FALSE(onParent.IsActive());
    EXPECT_FALSE(onChild.IsActive());
    Frames(10);
    EXPECT_EQ(completions, 1);  // only the survivor's
    EXPECT_FALSE(survivor.IsActive());
}

TEST_F(TweenTest, ALinkedValueTweenDiesWithItsObject) {
    SceneObject& widget = scene.CreateObject("Widget");
    int writes = 0;
    // The setter reaches into the object: it must never run once the object is gone.
    TweenHandle fade = Tween::To([&widget] { return widget.GetTransform().LocalScale().x; },
                                 [&widget, &writes](float v) {
                                     widget.GetTransform().SetLocalScale(Vector3(v));
                                     ++writes;
                                 },
                                 0.0f, 1.0f)
                           .SetLink(widget);
    Frames(2);
    EXPECT_EQ(writes, 1);
    world.Destroy(widget);
    Frames(1);  // it still writes in this frame; the object goes at its end
    Frames(3);
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(TweenTest, ATweenWhoseObjectIsGoneBeforeItStartsNeverRuns) {
    SceneObject& doomed = scene.CreateObject("Doomed");
    TweenHandle late;
    int completions = 0;
    ValueTween(1.0f, 0.0f).OnComplete([&] {
        late = Tween::Move(doomed.GetTransform(), {1.0f, 2.0f, 3.0f}, 0.0f).OnComplete([&] { ++completions; });
        world.Destroy(doomed);
    });
    Frames(1);  // makes `late` in the Tweens phase; the object goes at the end of this frame
    EXPECT_TRUE(late.IsActive());
    Frames(1);  // `late` would start (and complete) here
    EXPECT_FALSE(late.IsActive());
    EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace engine::tests
