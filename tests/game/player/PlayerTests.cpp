// The player's health and body: twenty enemy bullets end the level, the body hides while the
// scope is up, "Reload" plays once per reload, the rifle model follows the selected rifle;
// enemy bullets fly straight and hurt only the player's body.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "support/AllocationCounter.h"
#include "game/agents/AgentsTestSupport.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerBuilder.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/DiContainer.h"
#include "engine/math/Angles.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/agents/BulletLifetime.h"
#include "game/agents/BulletView.h"
#include "game/agents/BulletsManager.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/RootConfig.h"
#include "game/core/SoundConfig.h"
#include "game/gun/GunController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerView.h"
#include "game/support/FieldSetter.h"
#include "game/ui/DefeatScreenView.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UINavigation.h"
#include "game/support/SoundTable.h"

namespace {

using namespace agentstest;
// Builds a small level in code, with a body, HUD, defeat window, rifle and bullets, wires it
// through a container, and checks how damage, gun state and rifle choice show on the player. The
// tests drive it from three sides: bullets or direct damage lower the health, which reaches the
// HUD text and the defeat window; gun states hide the body or set the reload trigger; the rifle
// selection swaps the model on the mount. Setup order matters: components and their fields come
// first, then bindings, injection and the scene's awakening. Frames pass only when a test steps
// the world, so some reactions are checked with no step at all.
constexpr float kFrame = 0.02f;

/// Three rifles, each with a model template named after it.
class Rifles final : public game::IWeaponsManager {
public:
    // Fills the table once for all three rifles; the template name is what the mount test later
    // reads back from the model's object.
    Rifles() {
        for (game::EWeapon w : {game::EWeapon::SniperRifle_1, game::EWeapon::SniperRifle_2, game::EWeapon::SniperRifle_3}) {
            configs[w].Template = std::make_shared<engine::Template>("Model " + engine::EnumName(w));
            // The model's one renderer sits on a child, so the shadow test, which expects exactly
            // one renderer under the mount, has to search below the model's root.
            configs[w].Template->Root().CreateChild("Barrel").AddComponent<engine::MeshRenderer>();
        }
    }
    engine::ObservableValue<game::EWeapon>& SelectedWeapon() override { return selected; }
    // The lookup throws for a rifle with no entry, so every rifle a test selects must be in the
    // constructor's list.
    const game::WeaponConfig& SelectedWeaponConfig() const override { return configs.at(selected.Value()); }
    // Writes the same observable that SelectedWeapon hands out by reference, so whoever watches
    // that one sees the change.
    void SelectWeapon(game::EWeapon weapon) override { selected.SetValue(weapon); }
    bool IsUnlocked(game::EWeapon) const override { return true; }

    std::map<game::EWeapon, game::WeaponConfig> configs;
    engine::ObservableValue<game::EWeapon> selected{game::EWeapon::SniperRifle_1};
};

/// A level scene with the player's body at z = 10 (a hit box on a child), the HUD, the
/// result windows, the rifle and the bullets.
class PlayerTest : public ::testing::Test {
protected:
    // The order of the parts is deliberate: the bullet template is complete before the factory is
    // bound to it, every instance exists before it is bound, and everything is bound before the
    // first injection.
    PlayerTest() {
        soundConfig.Sounds[game::ESound::Shot1] = game::SoundData{engine::AudioClip::Silence("shot", 0.1f), 1.0f};
        testsupport::CompleteSoundTable(soundConfig);
        engine::SceneObject& bulletRoot = bulletTemplate.Root();
        bulletRoot.AddComponent<game::BulletView>();
        // Without gravity a shot fired level at y = 1 stays at y = 1 all the way to the body.
        bulletRoot.AddComponent<engine::Rigidbody>().SetUseGravity(false);
        bulletRoot.AddComponent<engine::SphereCollider>().SetRadius(0.05f);
        // One second is 50 frames of 0.02 s, which the wall test relies on when it looks after 25
        // and after 55 frames.
        bulletRoot.AddComponent<game::BulletLifetime>().lifetime = 1.0f;

        camera = &scene.CreateObject("Camera").AddComponent<engine::Camera>();
        sound = &scene.CreateObject("Sound").AddComponent<game::SoundPlayer>();
        gun = &scene.CreateObject("Gun").AddComponent<game::GunController>();
        bullets = &scene.CreateObject("Bullets").AddComponent<game::BulletsManager>();

        engine::SceneObject& body = scene.CreateObject("Player");
        body.GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
        engine::SceneObject& torso = body.CreateChild("Torso");
        torso.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        // With the torso raised by 1 on a body at z = 10, the box spans y from 0.1 to 1.9 and z
        // from 9.75 to 10.25. It sits on a child, while the PlayerView is on the parent, so a hit
        // must be traced back to the player from there.
        torso.AddComponent<engine::BoxCollider>().SetSize({0.8f, 1.8f, 0.5f});
        bodyMesh = &torso.AddComponent<engine::MeshRenderer>();
        // The arm hangs below the torso, the object given as the view's mesh, so hiding only that
        // object's own renderer would leave the arm visible and fail BodyHidden.
        armMesh = &torso.CreateChild("Arm").AddComponent<engine::MeshRenderer>();
        mount = &body.CreateChild("Mount").GetTransform();
        animator = &body.AddComponent<engine::Animator>();
        engine::AnimatorControllerBuilder b("Player");
        // No transition uses this trigger, so no change of state can consume it and a test can
        // read it and reset it by hand.
        b.AddTrigger("Reload");
        b.AddState("Idle", 1.0f, true);
        animator->SetController(b.Build());
        view = &body.AddComponent<game::PlayerView>();
        // These keys are the paths the Set calls name, so an object is entered here before a field
        // refers to it.
        fields.objects["Player"] = &body;
        fields.objects["Player/Torso"] = &torso;
        fields.objects["Player/Mount"] = &mount->Owner();
        fields.Set(*view, "_animator", "Player");
        fields.Set(*view, "_mesh", "Player/Torso");
        fields.Set(*view, "_weaponPlace", "Player/Mount");

        engine::SceneObject& hudObject = scene.CreateObject("Hud");
        health = &hudObject.CreateChild("Health").AddComponent<engine::Text>();
        hud = &hudObject.AddComponent<game::UIGamePlay>();
        fields.objects["Hud/Health"] = &health->Owner();
        fields.Set(*hud, "playerHitpointsText", "Hud/Health");
        engine::SceneObject& defeat = scene.CreateObject("Defeat");
        reason = &defeat.CreateChild("Reason").AddComponent<engine::Text>();
        defeat.AddComponent<game::DefeatScreenView>();
        fields.objects["Defeat"] = &defeat;
        fields.objects["Defeat/Reason"] = &reason->Owner();
        fields.Set(*defeat.GetComponent<game::DefeatScreenView>(), "_text", "Defeat/Reason");
        // The window starts closed, so finding it shown later means the player's death opened it.
        defeat.SetActive(false);
        windows = &scene.CreateObject("Windows").AddComponent<game::UINavigation>();
        fields.Set(*windows, "defeatWindowObj", "Defeat");

        container.Bind<engine::Camera>().FromInstance(camera);
        container.Bind<game::IGameController>().FromInstance(&game);
        container.Bind<game::IWeaponsManager>().FromInstance(&rifles);
        container.Bind<game::RootConfig>().FromInstance(&rootConfig);
        container.Bind<game::SoundConfig>().FromInstance(&soundConfig);
        container.Bind<game::SoundPlayer>().FromInstance(sound);
        container.Bind<game::GunController>().FromInstance(gun);
        container.Bind<game::UIGamePlay>().FromInstance(hud);
        container.Bind<game::UINavigation>().FromInstance(windows);
        container.Bind<game::PlayerController>().FromInstance(&player);
        container.BindFactory<game::BulletView, game::BulletView::Factory>().FromTemplate(&bulletTemplate);
        // The element type is spelled out because the list mixes pointers to different classes,
        // which share only this interface.
        for (engine::IInjectable* receiver : std::vector<engine::IInjectable*>{gun, sound, bullets, view, hud, windows}) {
            container.Inject(*receiver);
        }
        // The controller is a plain member and not a component of the scene, so it is injected and
        // initialized by hand, in that order, before the scene awakes.
        container.Inject(player);
        player.Initialize();
        world.AwakeScene(scene);
        world.Step(kFrame);  // the body's first frame
    }

    // Not the opposite of BodyHidden: both ask that all three parts agree, so a body with its
    // torso hidden and its arm shown fails both checks.
    bool BodyShown() const { return bodyMesh->Enabled() && armMesh->Enabled() && mount->Owner().ActiveSelf(); }
    bool BodyHidden() const { return !bodyMesh->Enabled() && !armMesh->Enabled() && !mount->Owner().ActiveSelf(); }

    engine::World world;
    // Made from `world`, which therefore has to be declared before it.
    engine::Scene& scene = world.CreateScene("Level");
    RecordingGameController game;
    Rifles rifles;
    game::RootConfig rootConfig;
    game::SoundConfig soundConfig;
    engine::Template bulletTemplate{"Bullet"};
    game::PlayerController player;
    gametest::FieldSetter fields;
    engine::DiContainer container{nullptr, "scene"};
    // This pointer and those below are filled in by the constructor and point at components that
    // live in the scene.
    engine::Camera* camera = nullptr;
    game::SoundPlayer* sound = nullptr;
    game::GunController* gun = nullptr;
    game::BulletsManager* bullets = nullptr;
    engine::MeshRenderer* bodyMesh = nullptr;
    engine::MeshRenderer* armMesh = nullptr;
    engine::Transform* mount = nullptr;
    engine::Animator* animator = nullptr;
    game::PlayerView* view = nullptr;
    engine::Text* health = nullptr;
    engine::Text* reason = nullptr;
    game::UIGamePlay* hud = nullptr;
    game::UINavigation* windows = nullptr;
};

TEST_F(PlayerTest, TheTwentiethBulletEndsTheLevel) {
    const engine::Vector3 from{3.0f, 1.0f, -20.0f};
    // Nineteen hits of 5 take 95 of the 100 points, which leaves the player one bullet from the
    // end.
    for (int hit = 1; hit <= 19; ++hit) player.TakeDamage(game::BulletView::Damage, from);
    EXPECT_EQ(player.Health(), 5);
    EXPECT_EQ(health->GetText(), "5");
    EXPECT_FALSE(game.playerKilled);
    EXPECT_FALSE(windows->IsDefeatShown());
    player.TakeDamage(game::BulletView::Damage, from);
    EXPECT_EQ(player.Health(), 0);
    EXPECT_EQ(health->GetText(), "0");
    EXPECT_TRUE(game.playerKilled);
    EXPECT_TRUE(windows->IsDefeatShown());
    EXPECT_EQ(reason->GetText(), "YOU'VE BEEN KILLED");
}

TEST_F(PlayerTest, OneHugeHitGoesBelowZeroButTheHudShowsNoLessThanNothing) {
    player.TakeDamage(150, {0.0f, 0.0f, 0.0f});
    // Health is not clamped: 100 - 150 stays -50, and only the HUD text stops at 0. Defeat must
    // therefore also trigger when a hit jumps past zero.
    EXPECT_EQ(player.Health(), -50);
    EXPECT_EQ(health->GetText(), "0");
    EXPECT_TRUE(windows->IsDefeatShown());
}

TEST_F(PlayerTest, ABulletFliesStraightAndHurtsThroughAChildColliderOnce) {
    bullets->Fire({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 10.0f});
    std::vector<game::BulletView*> fired = scene.FindAll<game::BulletView>(true);
    ASSERT_EQ(fired.size(), 1u);
    game::BulletView& bullet = *fired.front();
    EXPECT_TRUE(engine::Angles::SameRotation(bullet.GetTransform().Rotation(), engine::IdentityRotation()))
        << "facing +z with world up as up";
    // The way from z = 0 to z = 10 is the unit vector (0, 0, 1), times a speed of 150.
    EXPECT_EQ(bullet.GetComponent<engine::Rigidbody>()->Velocity(), engine::Vector3(0.0f, 0.0f, 150.0f));
    EXPECT_EQ(bullet.startPosition, engine::Vector3(0.0f, 1.0f, 0.0f));
    // At 150 units a second a bullet covers 3 per frame, so 10 frames allow 30 units for a body 10
    // away. The positions after whole frames would be z = 3, 6, 9 and 12, none of them inside the
    // box, so the hit cannot rest on those alone.
    world.StepFrames(10, kFrame);
    EXPECT_EQ(player.Health(), 95);
    EXPECT_TRUE(scene.FindAll<game::BulletView>().empty()) << "the bullet is out of play";
    ASSERT_EQ(scene.FindAll<game::BulletView>(true).size(), 1u) << "and kept for the next shot";

    // The next shot takes the same bullet, set up afresh: from the new muzzle, on its new way,
    // hurting once again.
    bullets->Fire({0.0f, 1.0f, -1.0f}, {0.0f, 1.0f, 10.0f});
    // Without the flag the search skips bullets out of play, so this finds only the one now
    // flying.
    const std::vector<game::BulletView*> again = scene.FindAll<game::BulletView>();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front(), &bullet);
    EXPECT_EQ(bullet.startPosition, engine::Vector3(0.0f, 1.0f, -1.0f));
    EXPECT_EQ(bullet.GetComponent<engine::Rigidbody>()->Velocity(), engine::Vector3(0.0f, 0.0f, 150.0f));
    // Any spin left from the first flight must be gone before the second.
    EXPECT_EQ(bullet.GetComponent<engine::Rigidbody>()->AngularVelocity(), engine::Vector3(0.0f));
    world.StepFrames(10, kFrame);
    // A leftover mark of the first hit would keep this at 95, and a double hit would make it 85.
    EXPECT_EQ(player.Health(), 90) << "a reused bullet hurts as a new one does";
    EXPECT_TRUE(scene.FindAll<game::BulletView>().empty());
}

TEST_F(PlayerTest, AHitReportsTheShootersPositionAsWhereItCameFrom) {
    // The HUD's arrow points from the middle of the screen towards where the hit came from:
    // that is the gun that fired, not the place on the player's body the bullet reached.
    std::vector<game::PlayerController::Hit> hits;
    // The list is declared before the subscription, so it outlives the callback that writes into
    // it.
    auto subscription = player.OnDamaged.Subscribe([&](const game::PlayerController::Hit& hit) { hits.push_back(hit); });
    const engine::Vector3 muzzle(2.0f, 1.0f, -30.0f);
    bullets->Fire(muzzle, {0.0f, 1.0f, 10.0f});
    // The body is about 40 units away, which takes 14 frames; 40 frames are 0.8 s, still within
    // the bullet's lifetime.
    world.StepFrames(40, kFrame);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].from, muzzle);
    EXPECT_EQ(hits[0].damage, 5);
    EXPECT_EQ(hits[0].health, 95);
}

TEST_F(PlayerTest, ABulletThatMeetsSomethingElseHurtsNobodyAndLeavesAfterItsLifetime) {
    scene.CreateObject("Wall").AddComponent<engine::BoxCollider>().SetSize({4.0f, 4.0f, 0.2f});
    // The wall stands halfway between the muzzle and the body, across the whole line of fire.
    scene.Find("Wall")->GetTransform().SetPosition({0.0f, 1.0f, 5.0f});
    bullets->Fire({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 10.0f});
    // Half a second would carry a free bullet 75 units, far past the body, so full health here
    // means the wall stopped it from doing harm.
    world.StepFrames(25, kFrame);
    EXPECT_EQ(player.Health(), 100);
    EXPECT_EQ(scene.FindAll<game::BulletView>(true).size(), 1u) << "it stays after meeting the wall";
    // Makes 55 frames in all, or 1.1 s, just past the lifetime of 1 s.
    world.StepFrames(30, kFrame);
    EXPECT_TRUE(scene.FindAll<game::BulletView>().empty()) << "out of play a second after it was fired";
}

TEST_F(PlayerTest, TheBodyHidesExactlyWhileTheScopeIsUp) {
    struct Step {
        game::EGunState state;
        bool shown;
    } steps[] = {{game::EGunState::Idle, true},
                 {game::EGunState::ZoomingIn, true},
                 {game::EGunState::Zoomed, false},
                 {game::EGunState::ZoomingOut, true},
                 {game::EGunState::Idle, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(engine::EnumName(s.state));
        // No frame is stepped afterwards, so the body has to react within the change of value
        // itself.
        gun->State().SetValue(s.state);
        EXPECT_TRUE(s.shown ? BodyShown() : BodyHidden());
    }
}

TEST_F(PlayerTest, HidingAndShowingTheBodyOnEveryShotAllocatesNothingOnceWarm) {
    const game::EGunState shot[] = {game::EGunState::Idle, game::EGunState::ZoomingIn, game::EGunState::Zoomed,
                                    game::EGunState::ZoomingOut};
    for (game::EGunState state : shot) gun->State().SetValue(state);  // warm-up: the parts' storage
    testsupport::AllocationCounter allocations;
    int hiddenWhileZoomed = 0;
    for (int round = 0; round < 5; ++round) {
        for (game::EGunState state : shot) {
            gun->State().SetValue(state);
            // Counted in a plain integer and checked after the loop, which keeps test assertions
            // out of the measured stretch.
            if (state == game::EGunState::Zoomed && BodyHidden()) ++hiddenWhileZoomed;
        }
    }
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_EQ(hiddenWhileZoomed, 5);
    // The last state set is ZoomingOut, in which the body is visible again.
    EXPECT_TRUE(BodyShown());
}

TEST_F(PlayerTest, ReloadIsTriggeredOncePerReload) {
    gun->State().SetValue(game::EGunState::Idle);
    EXPECT_FALSE(animator->IsTriggerSet("Reload"));
    gun->State().SetValue(game::EGunState::Reloading);
    EXPECT_TRUE(animator->IsTriggerSet("Reload"));
    // Cleared by hand so that a second, unwanted trigger would show up in the check below.
    animator->ResetTrigger("Reload");
    gun->State().SetValue(game::EGunState::Reloading);
    EXPECT_FALSE(animator->IsTriggerSet("Reload")) << "staying in Reloading sets nothing";
}

TEST_F(PlayerTest, TheMountHoldsExactlyTheSelectedRiflesModel) {
    ASSERT_EQ(mount->ChildCount(), 1);
    EXPECT_EQ(mount->GetChild(0).Owner().Name(), "Model SniperRifle_1");
    rifles.SelectWeapon(game::EWeapon::SniperRifle_2);
    world.Step(kFrame);
    // Still one child after the switch: the old model has left the mount and has not been joined
    // by the new one.
    ASSERT_EQ(mount->ChildCount(), 1);
    EXPECT_EQ(mount->GetChild(0).Owner().Name(), "Model SniperRifle_2");
    EXPECT_TRUE(mount->GetChild(0).Owner().ActiveInHierarchy());
}

// The view looks down over the arms and the rifle: neither may lay a figure's shadow on the
// ground in it, whichever rifle is held; what the world around casts is left as it is.
TEST_F(PlayerTest, TheBodyAndTheHeldRifleCastNoShadow) {
    // A control object: it would fail the last check if shadows were switched off for the whole
    // scene.
    engine::MeshRenderer& crate = scene.CreateObject("Crate").AddComponent<engine::MeshRenderer>();
    const auto rifleCasts = [&] {
        std::vector<engine::MeshRenderer*> parts;
        mount->Owner().ForEachInHierarchy([&](engine::SceneObject& o) { o.GetComponents<engine::MeshRenderer>(parts); }, true);
        EXPECT_EQ(parts.size(), 1u);
        // An empty mount counts as casting, so a missing model fails the checks instead of passing
        // them unnoticed.
        return parts.empty() || parts.front()->CastsShadows();
    };
    EXPECT_FALSE(bodyMesh->CastsShadows());
    EXPECT_FALSE(armMesh->CastsShadows());
    EXPECT_FALSE(rifleCasts());
    // This model was not on the mount when the first was checked, so its shadows have to be turned
    // off as it is put there.
    rifles.SelectWeapon(game::EWeapon::SniperRifle_3);
    world.Step(kFrame);
    EXPECT_FALSE(rifleCasts()) << "the newly held rifle casts none either";
    // The scope going up and down hides and shows the body, and keeps its shadows off.
    gun->State().SetValue(game::EGunState::Zoomed);
    gun->State().SetValue(game::EGunState::Idle);
    EXPECT_FALSE(bodyMesh->CastsShadows());
    EXPECT_TRUE(crate.CastsShadows());
}

}  // namespace
