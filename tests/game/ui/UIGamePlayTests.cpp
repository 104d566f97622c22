/*
 * Drives the gameplay HUD through its public calls and reads the result back from labels, sprites,
 * active flags and the arrow's rotation. Hud builds a small scene, fills the component's fields by
 * name, wakes the scene and steps one frame, so Build has to come before anything else in a test.
 * Time moves only when a test steps the world, which makes the reload and the hiding of the
 * indicator repeatable. Tests with one scene use the fixture, while the bullet row and gun state
 * tables make a new Hud for each case so that no case inherits another's state.
 */
#include "game/ui/UIGamePlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/GameTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/SceneContext.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/core/EGunState.h"
#include "game/gun/GunController.h"

namespace {

// The HUD as authored: labels, a bullet row under its bar, a reload bar, the damage arrow
// in its group with the two variants, and the camera at the origin looking along +z. A gun
// (never composed, so only its state is used) is bound when the test asks for one.
struct Hud {
    // Call it once per Hud, before any other member: the pointers below are null until then. The
    // argument bullets is the number of images the row starts with, and withGun decides whether a
    // gun is bound in the container.
    void Build(int bullets, bool withGun = false) {
        // The screen size is global state that other tests change, so it is set here and not taken
        // over from whatever ran before.
        engine::Screen::SetSize(1280, 720);
        world.GetModule<engine::Composition>();
        scene = &world.CreateScene("Level");
        engine::SceneObject& context = scene->CreateObject("Context");
        context.AddComponent<engine::SceneContext>();
        camera = &scene->CreateObject("Camera").AddComponent<engine::Camera>();
        // The holder belongs to no scene, so waking the level does not reach this gun. Tests set
        // its state by hand.
        if (withGun) gun = &gunHolder.AddComponent<game::GunController>();
        context.AddComponent<gametest::TestInstaller>().install = [this](engine::DiContainer& c) {
            // The lambda captures this, so the Hud must stay where it is while the installer can
            // still run. Without a gun nothing is bound for its type, which is the case the last
            // test relies on.
            c.Bind<engine::Camera>().FromInstance(camera);
            if (gun != nullptr) c.Bind<game::GunController>().FromInstance(gun);
        };
        engine::SceneObject& hud = scene->CreateObject("Hud");
        ui = &hud.AddComponent<game::UIGamePlay>();
        Add("enemies", hud.CreateChild("Enemies").AddComponent<engine::Text>());
        Add("hp", hud.CreateChild("Hp").AddComponent<engine::Text>());
        engine::SceneObject& bulletsBar = hud.CreateChild("BulletsBar");
        Add("bulletsBar", bulletsBar);
        // The row itself is not registered; the component is given only the images inside it. The
        // pointer is kept so that Row() can read the children, including those added later.
        row = &bulletsBar.CreateChild("Row");
        nlohmann::json rowPaths = nlohmann::json::array();
        for (int i = 0; i < bullets; ++i) {
            const std::string name = "bullet" + std::to_string(i);
            Add(name, row->CreateChild(name).AddComponent<engine::Image>());
            rowPaths.push_back(name);
        }
        engine::SceneObject& reloadBar = hud.CreateChild("ReloadBar");
        Add("reloadBar", reloadBar);
        fill = &reloadBar.CreateChild("Fill").AddComponent<engine::Image>();
        Add("fill", *fill);
        // The group is not set on the component either, which gets only the arrow and the two
        // variants. The tests watch the group, since it is what appears on a hit and hides again.
        group = &hud.CreateChild("Indicator");
        arrow = &group->CreateChild("Arrow");
        Add("arrow", *arrow);
        Add("aim", group->CreateChild("Aim"));
        Add("global", group->CreateChild("Global"));
        fields.assets["armed"] = armed;
        fields.assets["used"] = used;

        // All fields are filled before the scene wakes, so the component finds its labels, images
        // and sprites in place from its first callback on.
        fields.Set(*ui, "enemiesLeftText", "enemies");
        fields.Set(*ui, "playerHitpointsText", "hp");
        fields.Set(*ui, "bulletsInRow", rowPaths);
        fields.Set(*ui, "bulletsBar", "bulletsBar");
        fields.Set(*ui, "reloadBar", "reloadBar");
        fields.Set(*ui, "reloadProgressBar", "fill");
        fields.Set(*ui, "armedBulletSprite", "armed");
        fields.Set(*ui, "usedBulletSprite", "used");
        fields.Set(*ui, "damageIndicatorTransf", "arrow");
        fields.Set(*ui, "aimDamageIndicator", "aim");
        fields.Set(*ui, "globalDamageIndicator", "global");

        world.AwakeScene(*scene);
        world.Step(0.02f);  // the first frame: button listener, indicator hidden
    }

    void Add(const std::string& path, engine::Object& object) { fields.objects[path] = &object; }

    // The cast is unchecked, so the name must be that of a Text, here "enemies" or "hp". A name
    // never registered makes at() throw.
    const std::string& Label(const char* path) const { return static_cast<engine::Text*>(fields.objects.at(path))->GetText(); }

    // The row as shown: 'A' for armed, 'U' for used, in sibling order.
    std::string Row() const {
        std::string out;
        for (const auto& child : row->Children()) {
            // Removed images stay among the children until the frame ends, so they are skipped
            // here. Otherwise a row that has just shrunk would be read at its old length.
            if (child->IsBeingDestroyed()) continue;
            const auto* image = child->GetComponent<engine::Image>();
            out += image->GetSprite() == armed ? 'A' : image->GetSprite() == used ? 'U' : '?';
        }
        return out;
    }

    // Also an unchecked cast, valid only for names registered with a scene object, such as the
    // bars, the arrow and the variants, and not for "fill" or the labels.
    bool Active(const char* path) const { return static_cast<engine::SceneObject*>(fields.objects.at(path))->ActiveSelf(); }

    // Where the arrow's artwork (pointing up at rotation 0) points on the screen.
    engine::Vector2 ArrowDirection() const {
        // A turn by angle a about z takes the up vector to (-sin a, cos a), so -90 degrees gives
        // (1, 0), an arrow pointing right.
        const engine::Vector3 up = arrow->GetTransform().Rotation() * engine::Vector3(0.0f, 1.0f, 0.0f);
        return {up.x, up.y};
    }

    std::shared_ptr<engine::Sprite> armed = std::make_shared<engine::Sprite>("armed", engine::Vector2Int(8, 16));
    std::shared_ptr<engine::Sprite> used = std::make_shared<engine::Sprite>("used", engine::Vector2Int(8, 16));
    gametest::FieldSetter fields;
    engine::World world;
    engine::SceneObject gunHolder{"DetachedGun"};
    engine::Scene* scene = nullptr;
    engine::Camera* camera = nullptr;
    game::GunController* gun = nullptr;
    game::UIGamePlay* ui = nullptr;
    engine::SceneObject* row = nullptr;
    engine::SceneObject* group = nullptr;
    engine::SceneObject* arrow = nullptr;
    engine::Image* fill = nullptr;
};

// Inheriting from Hud lets test bodies use its members by plain name. Build is left to each test,
// because the number of bullets differs.
class UIGamePlayTest : public ::testing::Test, protected Hud {};

TEST_F(UIGamePlayTest, RegistersAsCurrentAndCountsEnemies) {
    Build(1);
    EXPECT_EQ(game::UIGamePlay::Current(), ui);
    ui->UpdateEnemiesLeft();
    EXPECT_EQ(Label("enemies"), "0 / 0");
    ui->totalEnemiesOnLevel = 5;
    ui->killedEnemiesOnLevel = 2;
    ui->UpdateEnemiesLeft();
    EXPECT_EQ(Label("enemies"), "2 / 5");
    // No frame is stepped between the unload and the check, so the component has to give up its
    // place as current during the unload itself.
    world.UnloadScene(*scene);
    EXPECT_EQ(game::UIGamePlay::Current(), nullptr);
}

TEST(UIGamePlay, TheBulletRowGrowsAndShrinks) {
    struct Case {
        int startImages, armedCount, total;
        const char* row;
    };
    // In order: two images are added to three, two of five are removed, a row grows with nothing
    // armed, a total of 0 empties the row, and an armed count of 5 is cut to the total of 2.
    const Case cases[] = {
        {3, 2, 5, "AAUUU"}, {5, 3, 3, "AAA"}, {1, 0, 3, "UUU"}, {2, 1, 0, ""}, {2, 5, 2, "AA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startImages) + " images, UpdateBullets(" + std::to_string(c.armedCount) + ", " +
                     std::to_string(c.total) + ")");
        Hud hud;
        hud.Build(c.startImages);
        hud.ui->UpdateBullets(c.armedCount, c.total);
        hud.world.Step(0.02f);  // removed images go at the end of the frame
        EXPECT_EQ(hud.Row(), c.row);
    }
}

TEST_F(UIGamePlayTest, AnEmptiedRowNeverGrowsAgain) {
    Build(2);
    // No frame passes between the two calls, so the old images are only marked for removal when
    // the second asks for three. They are neither revived nor used to grow the row.
    ui->UpdateBullets(0, 0);
    ui->UpdateBullets(3, 3);
    world.Step(0.02f);
    EXPECT_EQ(Row(), "");
}

TEST_F(UIGamePlayTest, AReloadOfZeroSecondsEndsWithinTheCall) {
    Build(3);
    // All three bullets are first set to used, so the "AAA" below can only come from the reload
    // ending. No frame is stepped in this test.
    ui->UpdateBullets(0, 3);
    int ended = 0;
    ui->ShowReload(0.0f, [&] { ++ended; });
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Row(), "AAA");
    EXPECT_TRUE(Active("bulletsBar"));
    EXPECT_FALSE(Active("reloadBar"));
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);
}

TEST_F(UIGamePlayTest, OverlappingReloadsEachEndWithTheLastStoredAction) {
    Build(2);
    int first = 0;
    int second = 0;
    // The first reload runs from 0 to 1.0 s and the second from 0.5 to 1.5 s. At 1.2 s the first
    // has ended but runs the second's action, and at 1.7 s the second has ended and runs it again.
    // The first action is therefore never called.
    ui->ShowReload(1.0f, [&] { ++first; });
    EXPECT_FALSE(Active("bulletsBar"));
    EXPECT_TRUE(Active("reloadBar"));
    gametest::StepSeconds(world, 0.5f);
    // Half of the second has passed, so the fill should be near 0.5. The wide bounds leave room
    // for how the time is split into frames.
    EXPECT_GT(fill->FillAmount(), 0.2f);
    EXPECT_LT(fill->FillAmount(), 0.8f);
    ui->ShowReload(1.0f, [&] { ++second; });
    gametest::StepSeconds(world, 0.7f);
    EXPECT_EQ(second, 1) << "the first reload ends with the action stored last";
    gametest::StepSeconds(world, 0.5f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(Active("bulletsBar"));
}

TEST_F(UIGamePlayTest, TheReloadStandsStillAtTimeScaleZero) {
    Build(1);
    int ended = 0;
    ui->ShowReload(0.5f, [&] { ++ended; });
    world.GetClock().SetTimeScale(0.0f);
    // Four times the reload's length passes in frames, yet none of it counts. Back at scale 1, 0.6
    // s is enough for the full 0.5 s.
    gametest::StepSeconds(world, 2.0f);
    EXPECT_EQ(ended, 0);
    world.GetClock().SetTimeScale(1.0f);
    gametest::StepSeconds(world, 0.6f);
    EXPECT_EQ(ended, 1);
}

TEST_F(UIGamePlayTest, AHitWithoutAPositionOnlyChangesTheLabel) {
    Build(1);
    ASSERT_FALSE(group->ActiveSelf()) << "the indicator starts hidden";
    // A zero vector stands for a hit with no known position: the number changes, but there is
    // nothing to point at.
    ui->UpdatePlayerHp(80, engine::Vector3(0.0f));
    EXPECT_EQ(Label("hp"), "80");
    EXPECT_FALSE(group->ActiveSelf());
    // Only the shown health stops at 0. The hit still has a position, so the indicator appears
    // even though the health passed in is negative.
    ui->UpdatePlayerHp(-20, engine::Vector3(0.0f, 0.0f, 50.0f));
    EXPECT_EQ(Label("hp"), "0") << "health below zero is shown as 0";
    EXPECT_EQ(ui->ShownPlayerHp(), 0);
    EXPECT_TRUE(group->ActiveSelf());
}

TEST_F(UIGamePlayTest, APositionWithinTheVectorToleranceOfZeroCountsAsNone) {
    // Float noise around the origin (well under 1e-5 units) is no attacker's position; a
    // point a thousandth of a unit above it is one. The camera stands back to see the origin.
    Build(1);
    camera->GetTransform().SetPosition({0.0f, 0.0f, -50.0f});
    // This vector is about 4.7e-6 long, so it counts as zero although none of its components is 0.
    ui->UpdatePlayerHp(70, engine::Vector3(3e-6f, -3e-6f, 2e-6f));
    EXPECT_EQ(Label("hp"), "70");
    EXPECT_FALSE(group->ActiveSelf());
    ui->UpdatePlayerHp(60, engine::Vector3(0.0f, 1e-3f, 0.0f));
    EXPECT_TRUE(group->ActiveSelf());
    EXPECT_NEAR(ArrowDirection().y, 1.0f, 1e-3f) << "towards the point just above the centre";
}

TEST_F(UIGamePlayTest, TheArrowPointsFromTheCentreTowardsTheAttacker) {
    struct Case {
        const char* where;
        engine::Vector3 attacker;
        float angle;
        engine::Vector2 direction;
    };
    // Each attacker is 50 units in front of the camera and 20 off its axis. Angles run clockwise
    // as negative values, from 0 for above to -270 for left.
    const Case cases[] = {
        {"above", {0.0f, 20.0f, 50.0f}, 0.0f, {0.0f, 1.0f}},
        {"right", {20.0f, 0.0f, 50.0f}, -90.0f, {1.0f, 0.0f}},
        {"below", {0.0f, -20.0f, 50.0f}, -180.0f, {0.0f, -1.0f}},
        {"left", {-20.0f, 0.0f, 50.0f}, -270.0f, {-1.0f, 0.0f}},
    };
    Build(1);
    // One HUD serves all four cases, so each hit must set the rotation outright. A turn added to
    // the previous one would fail from the third case on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ui->UpdatePlayerHp(50, c.attacker);
        const engine::Vector2 direction = ArrowDirection();
        EXPECT_NEAR(direction.x, c.direction.x, 1e-4f);
        EXPECT_NEAR(direction.y, c.direction.y, 1e-4f);
        // The direction alone would miss a turn that leaves the up vector in place, so the whole
        // rotation is compared too. SameRotation is used because one orientation can be written
        // with different angles, such as -270 and 90.
        EXPECT_TRUE(engine::Angles::SameRotation(arrow->GetTransform().Rotation(),
                                                 engine::Angles::FromEuler(engine::Vector3(0.0f, 0.0f, c.angle))));
    }
}

TEST_F(UIGamePlayTest, TheIndicatorHidesThreeSecondsAfterTheLastHit) {
    Build(1);
    const engine::Vector3 attacker(5.0f, 5.0f, 50.0f);
    // Hits come at 0 and 2 s. At 4 s the first is more than 3 s old but the second only 2 s, so
    // the indicator must still show. At 5.2 s the last hit is 3.2 s old and it is hidden.
    ui->UpdatePlayerHp(90, attacker);
    gametest::StepSeconds(world, 2.0f);
    ui->UpdatePlayerHp(80, attacker);
    gametest::StepSeconds(world, 2.0f);
    EXPECT_TRUE(group->ActiveSelf()) << "hidden 3 s after the first hit";
    gametest::StepSeconds(world, 1.2f);
    EXPECT_FALSE(group->ActiveSelf());
}

TEST(UIGamePlay, TheIndicatorVariantFollowsTheGunState) {
    struct Case {
        game::EGunState state;
        bool scopeVariant;
    };
    // Zoomed and ZoomingOut give the scope variant, Idle and Reloading the plain one. The state is
    // set before the hit, and the checks want exactly one variant active each time.
    for (const Case c : {Case{game::EGunState::Zoomed, true}, Case{game::EGunState::Reloading, false},
                         Case{game::EGunState::Idle, false}, Case{game::EGunState::ZoomingOut, true}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        Hud hud;
        hud.Build(1, /*withGun=*/true);
        hud.gun->State().SetValue(c.state);
        hud.ui->UpdatePlayerHp(70, engine::Vector3(1.0f, 1.0f, 30.0f));
        EXPECT_EQ(hud.Active("aim"), c.scopeVariant);
        EXPECT_EQ(hud.Active("global"), !c.scopeVariant);
    }
}

TEST_F(UIGamePlayTest, WithoutAGunAHitShowsTheScopeVariant) {
    // No gun reads as the state None, which is not a plain-view state.
    Build(1);
    // The hit has a position and the HUD was built without a gun, so the choice of variant rests
    // on the missing gun alone.
    ui->UpdatePlayerHp(70, engine::Vector3(1.0f, 1.0f, 30.0f));
    EXPECT_TRUE(Active("aim"));
    EXPECT_FALSE(Active("global"));
}

}  // namespace
