// The shared vocabulary: the field-of-view conversion, the gun-state test, child destruction,
// the sound record's default and the fixed enumeration values that saves and content use.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/core/EAgentState.h"
#include "game/core/EGunState.h"
#include "game/core/EGunStateExt.h"
#include "game/core/ESound.h"
#include "game/core/EWeapon.h"
#include "game/core/ExtensionMethods.h"
#include "game/core/SoundData.h"
#include "game/core/Utils.h"

namespace {

using game::EGunState;

// Holds the global screen size for one scope. The destructor sets 1280 x 720 rather than the size
// found on entry, so a nested instance would leave the outer one with the wrong size.
class ScreenOf {
public:
    ScreenOf(int width, int height) { engine::Screen::SetSize(width, height); }
    ~ScreenOf() { engine::Screen::SetSize(1280, 720); }
};

TEST(HorizontalToVerticalFieldOfView, MatchesTheHorizontalExtentOnEveryScreenShape) {
    // Expected values worked out by hand from vertical = 2·atan(tan(horizontal / 2) / aspect).
    struct Case {
        int width, height;
        float horizontal, vertical;
    } cases[] = {
        {600, 600, 60.0f, 60.0f},       // aspect 1 keeps the angle
        {600, 600, 90.0f, 90.0f},
        {1200, 600, 90.0f, 53.1301f},   // aspect 2: 2·atan(0.5)
        {800, 600, 60.0f, 46.8264f},    // aspect 4/3: 2·atan(0.57735 · 0.75)
        {600, 1200, 90.0f, 126.8699f},  // a tall screen needs more than the horizontal angle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.horizontal));
        // Declared before the world, so it is destroyed after it: the camera never outlives the
        // screen shape it was tested with. For 600 x 1200 at 90 degrees the aspect is 0.5 and
        // tan(45) is 1, giving 2·atan(1 / 0.5) = 126.8699.
        ScreenOf screen(c.width, c.height);
        engine::World world;
        engine::Camera& camera = world.CreateScene("S").CreateObject("Camera").AddComponent<engine::Camera>();
        EXPECT_NEAR(game::ExtensionMethods::HorizontalToVerticalFieldOfView(camera, c.horizontal), c.vertical, 1e-3f);
    }
}

TEST(EGunStateExt, OnlyIdleAndReloadingAreUnzoomed) {
    struct Case {
        EGunState state;
        bool unzoomed;
    } cases[] = {{EGunState::None, false},     {EGunState::Idle, true},        {EGunState::ZoomingIn, false},
                 {EGunState::Zoomed, false},   {EGunState::ZoomingOut, false}, {EGunState::Reloading, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(game::EGunStateExt::IsUnzoomed(c.state), c.unzoomed) << "state " << static_cast<int>(c.state);
    }
}

// These numbers are stored outside the code, so a member that changes value would make existing
// data name a different one. Checking a late member also notices an insertion ahead of it where
// values are numbered implicitly.
TEST(Enumerations, KeepTheValuesSavesAndContentUse) {
    EXPECT_EQ(static_cast<int>(EGunState::Reloading), 5);
    EXPECT_EQ(static_cast<int>(game::EAgentState::OnGetHit), 7);
    EXPECT_EQ(static_cast<int>(game::EWeapon::SniperRifle_3), 3);
    EXPECT_EQ(static_cast<int>(game::ESound::BulletHit1), 11);
    EXPECT_EQ(static_cast<int>(game::ESound::EnemyHurt2), 22);
    EXPECT_EQ(static_cast<int>(game::ESound::PlayerKilled), 31);
}

TEST(Utils, DestroyChildrenTakesEveryChildAndLeavesTheParent) {
    engine::World world;
    engine::Scene& scene = world.CreateScene("S");
    engine::SceneObject& mount = scene.CreateObject("Mount");
    engine::SceneObject& rifle = mount.CreateChild("Rifle");
    rifle.CreateChild("Scope");
    mount.CreateChild("Strap");
    world.AwakeScene(scene);

    game::Utils::DestroyChildren(mount.GetTransform());
    // The count is read only after a step, so the test does not require the children to be gone
    // the moment the call returns.
    world.Step(0.02f);
    EXPECT_EQ(mount.GetTransform().ChildCount(), 0);
    EXPECT_EQ(scene.Find("Mount"), &mount);

    game::Utils::DestroyChildren(mount.GetTransform());  // nothing left to destroy
    world.Step(0.02f);
    EXPECT_EQ(scene.Find("Mount"), &mount);
}

TEST(SoundData, AnUntouchedRecordPlaysAtTheCallersVolume) {
    // A const object without an initialiser compiles only when its type supplies the defaults
    // itself, so this line already fails to build if a plain member loses its default.
    const game::SoundData record;
    EXPECT_EQ(record.VolumeScale, 1.0f);
    EXPECT_EQ(record.Clip, nullptr);
}

}  // namespace
