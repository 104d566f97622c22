/*
 * Checks which camera Camera::Main picks as tags, enabled flags, active objects, scenes and worlds
 * change. The fixture supplies a world with one scene, which a test fills and then awakes, because
 * cameras in a scene that has not been awakened do not count. Main is asked again after each
 * change, so a remembered answer that was not refreshed would show up. Cameras are compared by
 * address.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"

using engine::Camera;
using engine::SceneObject;
using engine::World;

namespace {

class CameraMainTest : public ::testing::Test {
protected:
    // Tags the object before adding the camera, so the component finds the tag in place from the
    // start.
    Camera& AddCamera(engine::Scene& in, const char* name, bool tagged) {
        SceneObject& object = in.CreateObject(name);
        if (tagged) object.SetTag(Camera::MainCameraTag);
        return object.AddComponent<Camera>();
    }

    World world;
    // Must follow world, since members are initialised in declaration order and this one calls
    // into it.
    engine::Scene& scene = world.CreateScene("Level");
};

// A plain TEST, because the fixture would construct a World and make it current.
TEST(CameraMainWithoutWorld, IsNull) {
    ASSERT_FALSE(World::HasCurrent());
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraMainTest, IsTheTaggedCameraOnly) {
    AddCamera(scene, "Untagged", false);
    world.AwakeScene(scene);
    EXPECT_EQ(Camera::Main(), nullptr) << "a camera without the tag is never the main one";

    // Added after the scene awoke, so it must count at once, without another AwakeScene or a step.
    Camera& tagged = AddCamera(scene, "Tagged", true);
    EXPECT_EQ(Camera::Main(), &tagged);
}

TEST_F(CameraMainTest, SkipsDisabledCamerasAndInactiveObjects) {
    SceneObject& rig = scene.CreateObject("Rig");
    SceneObject& underRig = rig.CreateChild("Camera");
    underRig.SetTag(Camera::MainCameraTag);
    Camera& inRig = underRig.AddComponent<Camera>();
    Camera& disabled = AddCamera(scene, "Disabled", true);
    Camera& inactive = AddCamera(scene, "Inactive", true);
    Camera& fallback = AddCamera(scene, "Fallback", true);
    world.AwakeScene(scene);
    // Four cameras qualify here, and the one under the rig wins because its object was created
    // first.
    ASSERT_EQ(Camera::Main(), &inRig);

    // Three different reasons to be skipped, one per camera, which leaves the fourth.
    rig.SetActive(false);  // the camera's own object stays active; its parent does not
    disabled.SetEnabled(false);
    inactive.Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), &fallback);

    fallback.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);

    // Skipping is not lasting: a camera that is enabled again is a candidate again.
    disabled.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &disabled);
}

TEST_F(CameraMainTest, SeveralTaggedCamerasGiveTheFirstInSceneOrder) {
    Camera& first = AddCamera(scene, "First", true);
    Camera& second = AddCamera(scene, "Second", true);
    world.AwakeScene(scene);
    // Re-enabling the first makes it the last one enabled; scene order still decides.
    first.SetEnabled(false);
    first.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &first);

    // A later scene comes after, even when its camera was enabled before the first's.
    engine::Scene& later = world.CreateScene("Later");
    Camera& inLater = AddCamera(later, "InLater", true);
    world.AwakeScene(later);
    first.SetEnabled(false);
    second.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &inLater);
    // Second is now the most recently enabled, yet it wins by its scene, which precedes the later
    // one.
    second.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &second);
}

TEST_F(CameraMainTest, FollowsTagChangesAndDestruction) {
    Camera& camera = AddCamera(scene, "Camera", false);
    world.AwakeScene(scene);
    camera.Owner().SetTag(Camera::MainCameraTag);
    EXPECT_EQ(Camera::Main(), &camera);

    world.Destroy(camera.Owner());
    // The check comes after a step, so the test does not say what Main returns between Destroy and
    // the end of the frame.
    world.Step(0.02f);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraMainTest, IgnoresScenesStillBeingBuilt) {
    engine::Scene& building = world.CreateScene("Building");
    AddCamera(building, "Camera", true);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraMainTest, LooksInTheCurrentWorldOnly) {
    Camera& outer = AddCamera(scene, "Camera", true);
    world.AwakeScene(scene);
    {
        // The inner world is current for as long as it lives. Leaving the block destroys it, and
        // the outer world with its camera must be current again.
        World inner;
        EXPECT_EQ(Camera::Main(), nullptr) << "the newest world is current and has no camera";
        engine::Scene& innerScene = inner.CreateScene("Inner");
        Camera& innerCamera = AddCamera(innerScene, "Camera", true);
        inner.AwakeScene(innerScene);
        EXPECT_EQ(Camera::Main(), &innerCamera);
    }
    EXPECT_EQ(Camera::Main(), &outer);
}

}  // namespace
