/*
 * Builds a small playable level in the constructor, wires it together and leaves it asleep until
 * Start injects the components and wakes the scene. Tests therefore change the pivot or config
 * first, call Start, and then drive the gun by queued pointer events or by forcing its state.
 * Queued input takes effect only when Frames, Wait or Tap advances the world, after which the
 * tests read pivot angles, widget alphas and the gun's state. The container is bound to the
 * fixture's own members, so those must stay alive while the components use them.
 */
#pragma once

// A level scene cut down to what the look and fire controls touch: the gun with its aim
// and move buttons, the HUD that reloads it, the camera on its pivot, and a screen-sized
// look area under a fire button, both carrying a CameraRotate and a CameraZoom. Pointer
// input goes through the real event system.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/support/FieldSetter.h"
#include "game/support/StubGameController.h"
#include "game/support/StubWeaponsManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"
#include "engine/core/Screen.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/DiContainer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/IGameController.h"
#include "game/core/RootConfig.h"
#include "game/core/SoundConfig.h"
#include "game/gun/CameraRotate.h"
#include "game/gun/CameraZoom.h"
#include "game/gun/GunController.h"
#include "game/progression/IWeaponsManager.h"
#include "game/ui/UIGamePlay.h"
#include "game/support/SoundTable.h"

namespace guninput {

using gametest::FieldSetter;

using FakeGameController = gametest::StubGameController;

/// One rifle of 10 damage, always selected.
struct FakeWeaponsManager : gametest::StubWeaponsManager {
    FakeWeaponsManager() : StubWeaponsManager(10) {}
};

/// Pixels of the fixture's screen.
inline constexpr float ScreenWidth = 800.0f;
inline constexpr float ScreenHeight = 600.0f;
/// Frame time the fixture steps with, seconds.
inline constexpr float FrameSeconds = 0.02f;
/// A point on the look area away from the fire button.
inline constexpr engine::Vector2 LookPoint{200.0f, 300.0f};
/// The centre of the fire button.
inline constexpr engine::Vector2 FirePoint{650.0f, 150.0f};

class GunInputFixture : public ::testing::Test {
protected:
    GunInputFixture() {
        engine::Screen::SetSize(static_cast<int>(ScreenWidth), static_cast<int>(ScreenHeight));
        // With no threshold, even the one-pixel move that opens a test drag counts as dragging.
        events.SetDragThreshold(0.0f);

        config.HorizontalFovNormal = 60.0f;
        config.HorizontalFovZoomed = 20.0f;
        // The angle constraints are full ranges centred on the start orientation: 90 allows 45
        // degrees to each side, and the 40 below allows 20 up and 20 down.
        config.HorizontalAngleConstraint = 90.0f;
        config.VerticalAngleConstraint = 40.0f;
        // Rotation speeds are degrees per screen width of finger travel: 400 of the 800 pixels
        // turn the view 30 degrees at this speed and 7.5 at the zoomed one.
        config.RotationSpeedNormal = 60.0f;
        config.RotationSpeedZoomed = 15.0f;
        config.ZoomInDuration = 0.4f;
        config.ZoomOutDuration = 0.4f;
        config.ZoomOutDelay = 1.0f;
        config.RecoilTweenAngleAddon = 1.0f;
        config.RecoilTweenDuration = 0.05f;
        config.RecoilTweenBackDuration = 0.05f;
        soundConfig.Sounds[game::ESound::Shot1] = game::SoundData{engine::AudioClip::Silence("shot1", 0.1f), 1.0f};
        testsupport::CompleteSoundTable(soundConfig);

        pivot.GetTransform().SetEulerAngles({5.0f, 30.0f, 0.0f});
        camera = &pivot.CreateChild("Camera").AddComponent<engine::Camera>();

        canvasObject.AddComponent<engine::Canvas>();
        // The look area fills the screen and is created before the fire button, which lies over
        // it; a touch at FirePoint must land on the button.
        engine::SceneObject& look = Box("LookArea", {0, 0}, {ScreenWidth, ScreenHeight});
        lookRotate = &look.AddComponent<game::CameraRotate>();
        lookZoom = &look.AddComponent<game::CameraZoom>();
        engine::SceneObject& fire = Box("FireButton", {600, 100}, {100, 100});
        fireRotate = &fire.AddComponent<game::CameraRotate>();
        fireZoom = &fire.AddComponent<game::CameraZoom>();
        // Only the fire button's pair gets this flag. With it, drags turn at the zoomed speed even
        // in Idle, and presses and releases reach the gun whatever its state.
        fields.Set(*fireRotate, "_isZoomButton", true);
        fields.Set(*fireZoom, "_isZoomButton", true);
        aimButton = Box("AimButton", {20, 20}, {50, 50}).GetComponent<engine::Image>();
        moveButtonA = Box("MoveA", {20, 500}, {50, 50}).GetComponent<engine::Image>();
        moveButtonB = Box("MoveB", {80, 500}, {50, 50}).GetComponent<engine::Image>();
        // The widgets lie over the look area, so they must ignore raycasts or they would take
        // touches meant for it.
        for (engine::Image* widget : {aimButton, moveButtonA, moveButtonB}) widget->SetRaycastTarget(false);

        engine::SceneObject& hudObject = scene.CreateObject("Hud");
        engine::SceneObject& bulletsBar = hudObject.CreateChild("BulletsBar");
        engine::SceneObject& reloadBar = hudObject.CreateChild("ReloadBar");
        hud = &hudObject.AddComponent<game::UIGamePlay>();
        fields.objects["Hud/BulletsBar"] = &bulletsBar;
        fields.objects["Hud/ReloadBar"] = &reloadBar;
        fields.Set(*hud, "bulletsBar", "Hud/BulletsBar");
        fields.Set(*hud, "reloadBar", "Hud/ReloadBar");

        engine::SceneObject& gunObject = scene.CreateObject("Gun");
        sound = &gunObject.AddComponent<game::SoundPlayer>();
        gun = &gunObject.AddComponent<game::GunController>();
        gun->_aimButton = aimButton;
        gun->_moveButtons = {engine::Ref<engine::Image>(moveButtonA), engine::Ref<engine::Image>(moveButtonB)};

        container.Bind<engine::Camera>().FromInstance(camera);
        container.Bind<game::GunController>().FromInstance(gun);
        container.Bind<game::RootConfig>().FromInstance(&config);
        container.Bind<game::SoundConfig>().FromInstance(&soundConfig);
        container.Bind<game::SoundPlayer>().FromInstance(sound);
        container.Bind<game::IGameController>().FromInstance(&gameController);
        container.Bind<game::IWeaponsManager>().FromInstance(&weaponsManager);
    }

    // The screen size is static state that outlives the fixture, so it is put back to a fixed 1280
    // by 720, not to whatever was set before.
    ~GunInputFixture() override { engine::Screen::SetSize(1280, 720); }

    /// Injects every receiver and brings the scene to life; `initializeGun` also runs the
    /// gun's start step, whose instant reload ends a few frames later.
    void Start(bool initializeGun = true) {
        for (const auto& root : scene.RootObjects()) {
            root->ForEachInHierarchy([this](engine::SceneObject& object) {
                for (const auto& component : object.Components()) {
                    if (auto* injectable = dynamic_cast<engine::IInjectable*>(component.get())) {
                        container.Inject(*injectable);
                    }
                }
            });
        }
        // Injection comes before waking so that components find their dependencies already set
        // when they awake.
        world.AwakeScene(scene);
        // Without this step the magazine stays empty, which a test can use to keep a press on the
        // fire button from raising the scope.
        if (initializeGun) gun->Initialize();
        Frames(5);
    }

    /// Runs `count` frames.
    void Frames(int count) { world.StepFrames(count, FrameSeconds); }
    /// Runs frames for about `seconds`.
    void Wait(float seconds) { Frames(static_cast<int>(seconds / FrameSeconds + 0.5f)); }

    /// Puts the gun in `state` without going through its transitions.
    void ForceState(game::EGunState state) { gun->State().SetValue(state); }
    game::EGunState State() { return gun->State().Value(); }

    // --- Pointer input, delivered in the next frame -------------------------------------------
    void Press(engine::Vector2 at, int pointer = 0) { events.PointerDown(pointer, at); }
    void MoveTo(engine::Vector2 at, int pointer = 0) { events.PointerMove(pointer, at); }
    // A release must carry the pointer id of its press, since that id is what tells two fingers
    // apart.
    void Release(engine::Vector2 at, int pointer = 0) { events.PointerUp(pointer, at); }
    /// Press, one frame, release, one frame.
    void Tap(engine::Vector2 at) {
        Press(at);
        Frames(1);
        Release(at);
        Frames(1);
    }

    // A view turned up past zero reads just below 360: 20 degrees up from a pitch of 355 gives
    // 335. Compare through DeltaAngle near that seam.
    engine::Vector3 PivotEuler() const { return pivot.GetTransform().EulerAngles(); }

    engine::SceneObject& Box(const std::string& name, engine::Vector2 corner, engine::Vector2 size) {
        engine::SceneObject& box = canvasObject.CreateChild(name);
        auto& rect = box.AddComponent<engine::UiRect>();
        // With anchors and pivot at zero, corner and size are plain screen pixels: {600, 100} with
        // {100, 100} spans 600 to 700 by 100 to 200, whose centre is FirePoint.
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition(corner);
        rect.SetSizeDelta(size);
        box.AddComponent<engine::Image>();
        return box;
    }

    // Members initialise in declaration order, so world must stay above the references taken from
    // it, and scene above the objects created in it. Destruction runs backwards: the container
    // goes before the config and stubs bound to it.
    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
    engine::EventSystem& events = world.GetModule<engine::EventSystem>();
    engine::SceneObject& pivot = scene.CreateObject("Pivot");
    engine::SceneObject& canvasObject = scene.CreateObject("Canvas");
    FieldSetter fields;
    game::RootConfig config;
    game::SoundConfig soundConfig;
    FakeGameController gameController;
    FakeWeaponsManager weaponsManager;
    engine::DiContainer container{nullptr, "test"};

    engine::Camera* camera = nullptr;
    game::CameraRotate* lookRotate = nullptr;
    game::CameraZoom* lookZoom = nullptr;
    game::CameraRotate* fireRotate = nullptr;
    game::CameraZoom* fireZoom = nullptr;
    engine::Image* aimButton = nullptr;
    engine::Image* moveButtonA = nullptr;
    engine::Image* moveButtonB = nullptr;
    game::UIGamePlay* hud = nullptr;
    game::SoundPlayer* sound = nullptr;
    game::GunController* gun = nullptr;
};

}  // namespace guninput
