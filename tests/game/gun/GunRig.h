/*
 * Builds a small level in the rig's constructor and leaves it asleep, so a test can still change
 * configs, turn the pivot or add walls before Start injects the components, wakes the scene and
 * initialises the gun. From then on presses and releases drive the gun, stepped frames move
 * bullets and tweens, and a test reads the outcome from the gun, the haptics and audio recorders,
 * or a DamageLog filled by a probe. The weapons stub reads the rig's own config, so edits there
 * reach the gun. Screen size, layer names and the haptics backend live outside the world: the rig
 * built or destroyed last decides them.
 */
#pragma once

// A level scene cut down to what the rifle touches: the camera on its pivot, the scope
// overlay and aiming widgets, the HUD that runs reloads, the sound player, the gun, and
// stand-ins for the level-run controller and the weapon owner. Time goes forward in
// fixed frames; pointer presses go straight to the gun, as the fire button forwards them.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/support/FieldSetter.h"
#include "game/support/StubGameController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioMixer.h"
#include "engine/core/Fields.h"
#include "engine/core/Screen.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/DiContainer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/RecordingHaptics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/ExtensionMethods.h"
#include "game/core/IGameController.h"
#include "game/core/RootConfig.h"
#include "game/core/SoundConfig.h"
#include "game/environment/IDamagable.h"
#include "game/gun/GunController.h"
#include "game/progression/IWeaponsManager.h"
#include "game/ui/UIGamePlay.h"
#include "game/support/SoundTable.h"

namespace guntest {

using gametest::FieldSetter;

using StubGameController = gametest::StubGameController;

/// Two rifles from a RootConfig; the selection switches between their configs.
class StubWeaponsManager final : public game::IWeaponsManager {
public:
    // Keeps a reference to the config, which must therefore outlive the stub.
    explicit StubWeaponsManager(const game::RootConfig& config) : _config(config) {}
    engine::ObservableValue<game::EWeapon>& SelectedWeapon() override { return _selected; }
    // Looked up afresh on each call, so a new selection counts at once: after switching to
    // SniperRifle_2 the next caller reads a damage of 99 instead of 10.
    const game::WeaponConfig& SelectedWeaponConfig() const override { return *_config.Weapons.at(_selected.Value()); }
    void SelectWeapon(game::EWeapon weapon) override { _selected.SetValue(weapon); }
    bool IsUnlocked(game::EWeapon) const override { return true; }

private:
    const game::RootConfig& _config;
    engine::ObservableValue<game::EWeapon> _selected{game::EWeapon::SniperRifle_1};
};

/// What a damage probe was told.
struct DamageLog {
    // In order of arrival: the damage value passed in and the collider that was hit. The colliders
    // belong to the scene and are kept here only to compare addresses.
    std::vector<std::pair<int, engine::Collider*>> calls;
};

/// A damageable target that records each hit.
class DamageProbe final : public engine::Component, public game::IDamagable {
    LONGSHOT_COMPONENT(DamageProbe)
public:
    void GetDamaged(int damageValue, engine::Collider* hitPart) override {
        // A probe with no log attached takes the hit silently.
        if (log != nullptr) log->calls.emplace_back(damageValue, hitPart);
    }
    // Not owned. The log has to stay alive for as long as frames are run with a bullet that may
    // reach this probe.
    DamageLog* log = nullptr;
};

/// Frame time of the rig, seconds.
inline constexpr float FrameSeconds = 0.02f;
/// The camera's vertical field of view for the rig's horizontal angles (60° down, 20° up) on
/// its 800 × 600 screen, worked out by hand: 2·atan(tan(h / 2) · 600 / 800).
inline constexpr float VerticalFovNormal = 46.8264f;
// The same formula with h = 20°: tan(10°) = 0.17633, times 0.75 is 0.13225, whose arctangent is
// 7.5334°, doubled 15.0668°.
inline constexpr float VerticalFovZoomed = 15.0668f;

class GunRig {
public:
    // Sets up recorders and configs first, then the scene objects, then the fields that refer to
    // them, and last the container bindings. No component is injected or woken here.
    GunRig() {
        // The 4:3 shape matters: the vertical field of view constants above hold only for a height
        // to width ratio of 0.75.
        engine::Screen::SetSize(800, 600);
        // Clears names left by an earlier test before adding its own. Shots hit colliders on layer
        // 0 and on Building, and pass through those on Other.
        engine::PhysicsLayers::Reset();
        engine::PhysicsLayers::SetName(8, "Building");
        engine::PhysicsLayers::SetName(9, "Other");
        engine::Haptics::SetBackend(haptics);
        world.GetModule<engine::AudioSystem>().SetMixer(mixer);

        config.HorizontalFovNormal = 60.0f;
        config.HorizontalFovZoomed = 20.0f;
        // At 0.02 s a frame, each zoom takes 20 frames. Linear easing makes the progress
        // proportional to time, so 10 frames are half the way.
        config.ZoomInDuration = 0.4f;
        config.ZoomOutDuration = 0.4f;
        // The scope stays up for a while after a shot, which lets a test fire again with a second
        // release and no new press.
        config.ZoomOutDelay = 1.0f;
        config.ZoomInEase = engine::Ease::Linear;
        config.ZoomOutEase = engine::Ease::Linear;
        config.RecoilTweenAngleAddon = 2.0f;
        // Up in 0.1 s and back in 0.1 s: the 2° peak comes about 5 frames after the shot and the
        // view is level again after about 10.
        config.RecoilTweenDuration = 0.1f;
        config.RecoilTweenBackDuration = 0.1f;
        config.RecoilTweenEase = engine::Ease::OutQuad;
        rifle = std::make_shared<game::WeaponConfig>();
        rifle->weaponType = game::EWeapon::SniperRifle_1;
        rifle->Ammo = 3;
        rifle->Cooldown = 1.0f;
        rifle->Damage = 10;
        otherRifle = std::make_shared<game::WeaponConfig>();
        otherRifle->weaponType = game::EWeapon::SniperRifle_2;
        otherRifle->Ammo = 3;
        otherRifle->Cooldown = 1.0f;
        // The only setting apart from the weapon type that differs from the first rifle, so a
        // logged damage value shows which config was read.
        otherRifle->Damage = 99;
        config.Weapons[game::EWeapon::SniperRifle_1] = rifle;
        config.Weapons[game::EWeapon::SniperRifle_2] = otherRifle;
        soundConfig.Sounds[game::ESound::Shot1] = game::SoundData{shotClip, 1.0f};
        // Runs after the Shot1 entry is set and leaves it as it is; the sound test still expects
        // the clip named shot1.
        testsupport::CompleteSoundTable(soundConfig);

        // The camera hangs under the pivot, so turning the pivot turns the view while recoil can
        // tilt the camera's local rotation alone.
        camera = &pivot.CreateChild("Camera").AddComponent<engine::Camera>();

        canvasObject.AddComponent<engine::Canvas>();
        engine::SceneObject& aimScreenObject = canvasObject.CreateChild("AimScreen");
        aimScreen = &aimScreenObject.AddComponent<engine::CanvasGroup>();
        // Transparent and inactive is the state with the scope down, matching the aim indicator
        // below, which also starts hidden.
        aimScreen->SetAlpha(0.0f);
        aimScreenObject.SetActive(false);
        aimButton = &canvasObject.CreateChild("AimButton").AddComponent<engine::Image>();
        smallAim = &canvasObject.CreateChild("SmallAim").AddComponent<engine::Image>();
        moveA = &canvasObject.CreateChild("MoveA").AddComponent<engine::Image>();
        moveB = &canvasObject.CreateChild("MoveB").AddComponent<engine::Image>();

        engine::SceneObject& hudObject = scene.CreateObject("Hud");
        engine::SceneObject& bulletsBar = hudObject.CreateChild("BulletsBar");
        engine::SceneObject& reloadBar = hudObject.CreateChild("ReloadBar");
        globalIndicator = &hudObject.CreateChild("GlobalIndicator");
        aimIndicator = &hudObject.CreateChild("AimIndicator");
        aimIndicator->SetActive(false);
        hud = &hudObject.AddComponent<game::UIGamePlay>();
        hud->globalDamageIndicator = globalIndicator;
        hud->aimDamageIndicator = aimIndicator;
        // The setter resolves path strings through its objects and assets tables, so an entry has
        // to be added before the Set call that names it. The same order is kept for the sound
        // player and the gun.
        fields.objects["Hud/BulletsBar"] = &bulletsBar;
        fields.objects["Hud/ReloadBar"] = &reloadBar;
        fields.Set(*hud, "bulletsBar", "Hud/BulletsBar");
        fields.Set(*hud, "reloadBar", "Hud/ReloadBar");

        engine::SceneObject& gunObject = scene.CreateObject("Gun");
        gunObject.AddComponent<engine::AudioSource>();
        sound = &gunObject.AddComponent<game::SoundPlayer>();
        fields.objects["Gun"] = &gunObject;
        fields.Set(*sound, "_audioSource", "Gun");

        gun = &gunObject.AddComponent<game::GunController>();
        fields.objects["Canvas/AimScreen"] = &aimScreenObject;
        fields.objects["Canvas/SmallAim"] = &smallAim->Owner();
        // The template is named Bullet, and BulletsInFlight and the tests find the visuals in the
        // scene by that name.
        fields.assets["bullet"] = bulletTemplate;
        fields.Set(*gun, "_aimScreen", "Canvas/AimScreen");
        fields.Set(*gun, "_smallAim", "Canvas/SmallAim");
        fields.Set(*gun, "_bulletTemplate", "bullet");
        gun->_aimButton = aimButton;
        gun->_moveButtons = {engine::Ref<engine::Image>(moveA), engine::Ref<engine::Image>(moveB)};

        // The bound instances are members of this rig or components in its scene, and the two
        // interfaces resolve to the stubs. Bindings have to be complete before Start, which
        // injects from them.
        container.Bind<engine::Camera>().FromInstance(camera);
        container.Bind<game::GunController>().FromInstance(gun);
        container.Bind<game::RootConfig>().FromInstance(&config);
        container.Bind<game::SoundConfig>().FromInstance(&soundConfig);
        container.Bind<game::SoundPlayer>().FromInstance(sound);
        container.Bind<game::IGameController>().FromInstance(&gameController);
        container.Bind<game::IWeaponsManager>().FromInstance(&weaponsManager);
    }

    // The body runs before the members are destroyed, so the haptics backend is already detached
    // when the world goes down.
    ~GunRig() {
        engine::Haptics::SetBackend(nullptr);
        engine::PhysicsLayers::Reset();
        engine::Screen::SetSize(1280, 720);
    }

    // A copy would keep pointers into the first rig's scene and bindings to its members.
    GunRig(const GunRig&) = delete;
    GunRig& operator=(const GunRig&) = delete;

    /// Injects every receiver, brings the scene to life and runs the gun's start step; with
    /// `settle` the instant reload is given the frames it needs to end.
    void Start(bool settle = true) {
        // Injection comes before waking, so that woken components already have their dependencies.
        // Objects created after this walk are not injected by it.
        for (const auto& root : scene.RootObjects()) {
            root->ForEachInHierarchy([this](engine::SceneObject& object) {
                for (const auto& component : object.Components()) {
                    // Components that do not take injection fail the cast and are passed over.
                    if (auto* injectable = dynamic_cast<engine::IInjectable*>(component.get())) {
                        container.Inject(*injectable);
                    }
                }
            });
        }
        world.AwakeScene(scene);
        gun->Initialize();
        // Five frames are 0.1 s. Pass false to look at the gun before the first reload has ended.
        if (settle) Frames(5);
    }

    void Frames(int count) { world.StepFrames(count, FrameSeconds); }
    /// Runs frames for about `seconds`.
    void Wait(float seconds) { Frames(static_cast<int>(seconds / FrameSeconds + 0.5f)); }
    /// Runs frames until `done` holds and returns the seconds that took (or -1 after `limit`).
    float SecondsUntil(const std::function<bool()>& done, float limit = 10.0f) {
        // The condition is tested before the first frame, so one that already holds gives 0 and a
        // timeout gives -1. A caller that needs real waiting can demand a result above 0.
        float elapsed = 0.0f;
        while (!done()) {
            if (elapsed > limit) return -1.0f;
            Frames(1);
            elapsed += FrameSeconds;
        }
        return elapsed;
    }

    game::EGunState State() const { return gun->State().Value(); }
    void Press() { gun->OnPointerDown(); }
    void Release() { gun->OnPointerUp(); }
    /// Press and hold until the scope is up.
    void ZoomUp() {
        Press();
        // Fails if the scope is already up (0) or does not come up within about 2 s (-1). A fatal
        // failure leaves only this method; the calling test goes on.
        ASSERT_GT(SecondsUntil([this] { return State() == game::EGunState::Zoomed; }, 2.0f), 0.0f);
    }


    /// Bullet visuals now in the scene.
    int BulletsInFlight() const {
        // Looks at root objects only, so a visual parented under another object would not be
        // counted.
        int count = 0;
        for (const auto& root : scene.RootObjects()) {
            // A bullet visual that has landed goes back to the gun's pool, inactive.
            if (root->Name() == "Bullet" && root->ActiveInHierarchy() && !root->IsBeingDestroyed()) ++count;
        }
        return count;
    }

    /// A box collider `distance` units straight ahead of the camera on `layer`.
    engine::BoxCollider& Wall(const std::string& name, float distance, int layer = 0, bool trigger = false) {
        engine::SceneObject& o = scene.CreateObject(name);
        o.SetLayer(layer);
        // The position is the box's centre in world space, so the near face is half a unit closer:
        // a distance of 36.5 puts it at z = 36. It lies ahead of the camera only while the pivot
        // is at the origin facing +z.
        o.GetTransform().SetPosition({0.0f, 0.0f, distance});
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize({10.0f, 10.0f, 1.0f});
        box.SetIsTrigger(trigger);
        return box;
    }

    /// A damageable box ahead of the camera whose hits go to `log`.
    engine::BoxCollider& Target(const std::string& name, float distance, DamageLog& log, int layer = 0) {
        engine::BoxCollider& box = Wall(name, distance, layer);
        // The probe sits on the collider's own object, and the log is attached before any shot can
        // arrive.
        box.Owner().AddComponent<DamageProbe>().log = &log;
        return box;
    }

    // Declared first because the scene, pivot and canvas references below are initialised from it,
    // in this order.
    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
    engine::SceneObject& pivot = scene.CreateObject("Pivot");
    engine::SceneObject& canvasObject = scene.CreateObject("Canvas");
    FieldSetter fields;
    game::RootConfig config;
    game::SoundConfig soundConfig;
    // Shared with the config's weapon table, so a change made through this pointer is what the gun
    // reads.
    std::shared_ptr<game::WeaponConfig> rifle;
    std::shared_ptr<game::WeaponConfig> otherRifle;
    StubGameController gameController;
    StubWeaponsManager weaponsManager{config};
    engine::DiContainer container{nullptr, "gun-test"};
    std::shared_ptr<engine::RecordingHaptics> haptics = std::make_shared<engine::RecordingHaptics>();
    std::shared_ptr<engine::RecordingAudioMixer> mixer = std::make_shared<engine::RecordingAudioMixer>();
    std::shared_ptr<const engine::AudioClip> shotClip = engine::AudioClip::Silence("shot1", 0.1f);
    std::shared_ptr<engine::Template> bulletTemplate = std::make_shared<engine::Template>("Bullet");

    // These pointers are filled in by the constructor and own nothing; the objects behind them
    // belong to the scene.
    engine::Camera* camera = nullptr;
    engine::CanvasGroup* aimScreen = nullptr;
    engine::Image* aimButton = nullptr;
    engine::Image* smallAim = nullptr;
    engine::Image* moveA = nullptr;
    engine::Image* moveB = nullptr;
    engine::SceneObject* globalIndicator = nullptr;
    engine::SceneObject* aimIndicator = nullptr;
    game::UIGamePlay* hud = nullptr;
    game::SoundPlayer* sound = nullptr;
    game::GunController* gun = nullptr;
};

/// Layer indices the rig names.
inline constexpr int BuildingLayer = 8;
// The constructor names layers 8 and 9 with literal numbers, so these constants and those calls
// have to change together.
inline constexpr int OtherLayer = 9;

}  // namespace guntest
