// A small level composed from content files with the shipped enemy, civilian, bullet and
// player templates: two enemies and a civilian, shot through the gun's fire button.
#include <gtest/gtest.h>

#include "LevelFixture.h"

namespace {

using namespace agentstest;

// Plays a loaded level through the fire button and checks what the shots leave behind: the enemy
// count, the HUD, ragdolls, health bars and the result windows. Targets are passed as lambdas, so
// ShootAt works out the aim point just before the release, when an alerted agent may have moved
// since the call. It returns eleven frames after the release, so the checks that follow see the
// hit's effects. Later shots build on earlier ones, so their order within a test matters.
TEST_F(LevelTest, TheFirstShotAlertsEveryoneAndTwoHeadShotsWin) {
    game::AgentView& first = Agent("Enemy 1");
    game::AgentView& second = Agent("Enemy 2");
    game::AgentView& civilian = Agent("Civilian");
    EXPECT_EQ(Game().EnemyCount().Value(), 2);
    EXPECT_EQ(TextAt("Canvas/Hud/Enemies"), "0 / 2");
    ASSERT_EQ(game::HealthBarsManager::Current()->Bars().size(), 2u) << "enemies only";

    // A miss into the ground: every agent reacts in the same frame.
    ShootAt([] { return engine::Vector3(0.0f, 0.0f, -12.0f); });
    for (game::AgentView* agent : {&first, &second, &civilian}) {
        engine::Animator* animator = agent->GetComponent<engine::Animator>();
        // The reaction may still be fading in, in which case ShotReact is the next state and not
        // yet the current one; either counts.
        const bool reacting = animator->CurrentStateName() == "ShotReact" || animator->NextStateName() == "ShotReact";
        EXPECT_TRUE(reacting) << agent->Owner().Name() << " is in " << animator->CurrentStateName();
    }

    ShootAt([&] { return HeadOf(first); });
    EXPECT_TRUE(first.isDead);
    EXPECT_NE(world.ActiveScene().Find("Hit"), nullptr) << "the hit effect on an agent";
    EXPECT_FALSE(first.Owner().ActiveSelf()) << "the body is gone";
    EXPECT_EQ(Game().EnemyCount().Value(), 1);
    EXPECT_EQ(TextAt("Canvas/Hud/Enemies"), "1 / 2");
    game::RigidbodyHolder* ragdoll = first.Ragdoll();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_TRUE(ragdoll->Owner().ActiveInHierarchy());
    // The body was switched off above, and a ragdoll still parented to it would be inactive too.
    EXPECT_EQ(ragdoll->Owner().Parent(), nullptr) << "detached to the scene root";
    engine::Transform* head = ragdoll->GetTransform().Find("Head");
    EXPECT_FALSE(head->Find("Mesh")->Owner().ActiveSelf()) << "a head shot minces the head";
    EXPECT_TRUE(head->Find("Minced")->Owner().ActiveSelf());
    ASSERT_NE(first.Weapon(), nullptr);
    EXPECT_EQ(first.Weapon()->Parent(), nullptr) << "the rifle dropped";

    ShootAt([&] { return HeadOf(second); });
    EXPECT_TRUE(second.isDead);
    EXPECT_EQ(Game().EnemyCount().Value(), 0);
    EXPECT_EQ(TextAt("Canvas/Hud/Enemies"), "2 / 2");
    // ShootAt has already spent up to 0.22 s since the death, so this reaches at most 1.92 s. The
    // further 0.4 s makes at least 2.1 s, which puts the two-second mark between the two checks.
    Seconds(1.7f);
    EXPECT_FALSE(Windows().IsVictoryShown()) << "two seconds after the last death, not sooner";
    Seconds(0.4f);
    EXPECT_TRUE(Windows().IsVictoryShown());
    EXPECT_FALSE(Windows().IsDefeatShown());
    EXPECT_FALSE(civilian.isDead);
}

TEST_F(LevelTest, KillingTheCivilianLosesTheLevelAndWithholdsVictory) {
    game::AgentView& civilian = Agent("Civilian");
    ShootAt([&] { return HeadOf(Agent("Enemy 1")); });
    ShootAt([&] { return HeadOf(Agent("Enemy 2")); });
    // The same chest hit costs an enemy 34 in the body-hit test, so one shot is enough here.
    ShootAt([&] { return ChestOf(civilian); });  // within the victory's two seconds; 30 health
    ASSERT_TRUE(civilian.isDead);
    EXPECT_EQ(Game().EnemyCount().Value(), 0) << "a civilian is not counted";
    EXPECT_TRUE(Game().IsCivilKilled());
    Seconds(1.5f);
    EXPECT_FALSE(Windows().IsDefeatShown());
    Seconds(1.0f);
    EXPECT_TRUE(Windows().IsDefeatShown());
    EXPECT_EQ(TextAt("Canvas/Defeat/Reason"), "CIVILIAN KILLED");
    // The victory's wait began before the civilian died, so it would have run out well within this
    // time.
    Seconds(3.0f);
    EXPECT_FALSE(Windows().IsVictoryShown());
}

TEST_F(LevelTest, EnemiesShootThePlayerDownTwentyHitsLater) {
    ShootAt([] { return engine::Vector3(0.0f, 0.0f, -12.0f); });  // alerts everyone
    auto& player = SceneContext().Resolve<game::PlayerController>();
    int lowest = player.Health();
    // At most 6000 frames of 0.02 s, or 120 s of play. The loop ends on the defeat window and not
    // on zero health, so the wait between the two is covered as well.
    for (int i = 0; i < 120 * 50 && !Windows().IsDefeatShown(); ++i) {
        Frames(1);
        ASSERT_LE(player.Health(), lowest) << "health never comes back";
        lowest = player.Health();
    }
    ASSERT_TRUE(Windows().IsDefeatShown()) << "health left " << player.Health();
    EXPECT_EQ(player.Health(), 0) << "twenty bullets of 5";
    EXPECT_EQ(TextAt("Canvas/Hud/Health"), "0");
    EXPECT_EQ(TextAt("Canvas/Defeat/Reason"), "YOU'VE BEEN KILLED");
    EXPECT_TRUE(Game().IsPlayerKilled());
    EXPECT_FALSE(Windows().IsVictoryShown());
}

TEST_F(LevelTest, TwoQuickBodyHitsTheSecondIsRefused) {
    game::AgentView& enemy = Agent("Enemy 2");  // 150 health, no destination
    ShootAt([&] { return ChestOf(enemy); });
    EXPECT_EQ(enemy.currentHealth, 150 - 34);
    {
        // The braces limit the expected error line to the second shot; the first hit enters the
        // reaction normally.
        testsupport::ExpectLogLine refused(engine::LogLevel::Error, "Agent is already in state: OnGetHit", 1);
        ShootAt([&] { return ChestOf(enemy); });  // within the 0.7 s hit reaction
    }
    // Damage is taken apart from the state change: 150 - 34 - 34 leaves 82, so the refused
    // reaction costs the enemy no less health.
    EXPECT_EQ(enemy.currentHealth, 150 - 68) << "the damage itself was taken";
    EXPECT_FALSE(enemy.isDead);
    game::HealthBarsManager* bars = game::HealthBarsManager::Current();
    Frames(1);
    for (const auto& bar : bars->Bars()) {
        // Both enemies have a bar, so the one that was hit is picked out by its view.
        if (bar.enemy.Get() != &enemy) continue;
        EXPECT_TRUE(bar.enemyHealth->Owner().ActiveSelf()) << "a hurt enemy shows its bar";
    }
}

}  // namespace
