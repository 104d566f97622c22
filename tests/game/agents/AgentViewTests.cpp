// The agent's view in the test level: health and the head collider, the death that swaps in a
// ragdoll and drops the rifle, the explosion's two pushes, the turn to the player, the
// health bars.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "game/agents/EnemyHealthBarItem.h"
#include "game/agents/RigidbodyHolder.h"
#include "engine/ui/Image.h"

namespace {

using namespace agentstest;

// Counts how often a signal is raised while the counter lives. The callback captures this, so a
// counter must stay where it was built and not be copied or moved.
struct SignalCounter {
    explicit SignalCounter(engine::Signal<>& signal) : subscription(signal.Subscribe([this] { ++count; })) {}
    int count = 0;
    engine::Subscription subscription;
};

// Gives a collider that is not the head's, so a hit on it kills only by using up the health. The
// path must exist under the agent, as the result of Find is used at once.
engine::Collider* BodyCollider(game::AgentView& agent) {
    return agent.GetTransform().Find("Hips/Spine/TorsoMesh")->Owner().GetComponent<engine::Collider>();
}

// One point of damage leaves 99 of 100 health, so the death can only come from the collider that
// was hit. It raises the death signal and not the hurt one.
TEST_F(LevelTest, AHitOnTheHeadColliderKillsWhateverTheHealth) {
    game::AgentView& enemy = Agent("Enemy 1");
    SignalCounter died(enemy.OnDieCommand());
    SignalCounter hurt(enemy.OnGetDamagedCommand());
    enemy.GetDamaged(1, enemy.headCollider.Get());
    EXPECT_TRUE(enemy.isDead);
    EXPECT_EQ(enemy.currentHealth, 99) << "health is left: a head shot";
    EXPECT_EQ(died.count, 1);
    EXPECT_EQ(hurt.count, 0);
}

// Follows the health from 100 to 1 and then to exactly 0, which already counts as dead. The last
// 50 points must neither push it below zero nor raise a second death.
TEST_F(LevelTest, ExactlyZeroHealthKillsAndDamageAfterDeathIsIgnored) {
    game::AgentView& enemy = Agent("Enemy 1");
    SignalCounter died(enemy.OnDieCommand());
    SignalCounter hurt(enemy.OnGetDamagedCommand());
    enemy.GetDamaged(99, BodyCollider(enemy));
    EXPECT_FALSE(enemy.isDead);
    EXPECT_EQ(enemy.currentHealth, 1);
    EXPECT_EQ(hurt.count, 1);
    // Without this wait the next hit would fall into the running reaction, and the agent's state
    // machine refuses a second hit there with an exception.
    Seconds(1.0f);  // past the hit reaction
    enemy.GetDamaged(1, BodyCollider(enemy));
    EXPECT_TRUE(enemy.isDead);
    EXPECT_EQ(enemy.currentHealth, 0);
    EXPECT_EQ(died.count, 1);
    EXPECT_EQ(hurt.count, 1) << "a lethal hit raises only the death";
    enemy.GetDamaged(50, BodyCollider(enemy));
    EXPECT_EQ(enemy.currentHealth, 0);
    EXPECT_EQ(died.count, 1);
    EXPECT_EQ(Game().EnemyCount().Value(), 1);
}

TEST_F(LevelTest, DeathShowsOneOfTheRagdollsWithTheHitPartMinced) {
    game::AgentView& enemy = Agent("Enemy 2");
    engine::SceneObject* ragdollA = &enemy.GetTransform().Find("Ragdoll A")->Owner();
    engine::SceneObject* ragdollB = &enemy.GetTransform().Find("Ragdoll B")->Owner();
    engine::Collider* leftShin = enemy.GetTransform().Find("Hips/LegL/ShinL/ShinMesh")->Owner().GetComponent<engine::Collider>();
    enemy.GetDamaged(500, leftShin);
    game::RigidbodyHolder* chosen = enemy.Ragdoll();
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(&chosen->Owner() == ragdollA || &chosen->Owner() == ragdollB);
    // Either ragdoll may be chosen, so the test accepts both and works out which one has to stay
    // hidden.
    engine::SceneObject* other = &chosen->Owner() == ragdollA ? ragdollB : ragdollA;
    EXPECT_TRUE(chosen->Owner().ActiveInHierarchy());
    EXPECT_FALSE(other->ActiveInHierarchy());
    EXPECT_FALSE(chosen->GetTransform().Find("ShinL/Mesh")->Owner().ActiveSelf()) << "the left leg is minced";
    EXPECT_TRUE(chosen->GetTransform().Find("ShinL/Minced")->Owner().ActiveSelf());
    EXPECT_TRUE(chosen->GetTransform().Find("Head/Mesh")->Owner().ActiveSelf()) << "the head is whole";

    const float pelvisBefore = chosen->Rigidbodies.front()->Position().y;
    Seconds(2.0f);
    EXPECT_LT(chosen->Rigidbodies.front()->Position().y, pelvisBefore - 0.4f) << "the ragdoll fell";
}

TEST_F(LevelTest, AnExplosionKillsAsAHeadShotAndPushesTwice) {
    game::AgentView& bombed = Agent("Enemy 1");
    game::AgentView& shot = Agent("Enemy 2");
    // The same death for both, one of them inside an explosion 6 units to its right.
    const engine::Vector3 centre = bombed.GetTransform().Position() + engine::Vector3(6.0f, 1.0f, 0.0f);
    bombed.Explode(centre, 20.0f, 3000.0f);
    // A head shot gives this agent the same kind of death as the explosion, so the blast is the
    // only difference between the two rifles.
    shot.GetDamaged(999, shot.headCollider.Get());
    ASSERT_TRUE(bombed.isDead);
    engine::Transform* head = bombed.Ragdoll()->GetTransform().Find("Head");
    EXPECT_FALSE(head->Find("Mesh")->Owner().ActiveSelf()) << "killed as if shot in the head";
    engine::Rigidbody* bombedRifle = bombed.Weapon()->GetComponent<engine::Rigidbody>();
    engine::Rigidbody* shotRifle = shot.Weapon()->GetComponent<engine::Rigidbody>();
    ASSERT_NE(bombedRifle, nullptr);
    ASSERT_NE(shotRifle, nullptr);
    // Expected sideways speed of the rifle (1 kg) after one step: the explosion's push only;
    // the agent's own push comes from its own centre, which lies behind the rifle, not beside it.
    const engine::Vector3 rifle = bombedRifle->Position();
    // Measured before the step, while the rifle is still where the push finds it. The push fades
    // linearly to nothing at 20 units: at a distance of 6 it would be 3000 * (1 - 6 / 20) = 2100,
    // then multiplied by the time step and the sideways share of the direction.
    const float distance = glm::length(rifle - centre);
    const float sideways = 3000.0f * (1.0f - distance / 20.0f) * engine::Clock::FixedDeltaTime *
                           glm::normalize(rifle - centre).x;
    // The agent's own push sends the rifle, held in front, forwards: along z for these two.
    const float bombedForward = bombed.GetTransform().Forward().z;
    // The z of the facing serves as a sign: multiplied by it, a velocity along the agent's own
    // forward direction comes out positive whichever way the agent looks.
    const float shotForward = shot.GetTransform().Forward().z;
    Frames(1);
    // The rifle leaves through the ragdoll it was held against, a body some fifty times its
    // weight, which takes a good part of the push.
    EXPECT_LT(bombedRifle->Velocity().x, sideways * 0.3f) << "the explosion's push";
    // The blast lies at greater x, so sideways is negative and the comparisons read backwards: the
    // rifle must have between 0.3 and 1.1 times the expected speed, away from the blast.
    EXPECT_GT(bombedRifle->Velocity().x, sideways * 1.1f);
    EXPECT_GT(bombedRifle->Velocity().z * bombedForward, 1.0f) << "the agent's own push";
    EXPECT_GT(shotRifle->Velocity().z * shotForward, 1.0f) << "a plain death pushes too";
    EXPECT_LT(std::abs(shotRifle->Velocity().x), std::abs(sideways) * 0.25f) << "but nothing sideways";
}

TEST_F(LevelTest, TheTurnToThePlayerTakesTheAngleOverTheAngularSpeed) {
    game::AgentView& enemy = Agent("Enemy 2");
    engine::Animator* animator = enemy.GetComponent<engine::Animator>();
    enemy.GetTransform().SetRotation(engine::IdentityRotation());  // facing away, +z
    const engine::Vector3 camera = SceneContext().Resolve<game::LevelsManager>().GetCamera()->GetTransform().Position();
    const engine::Vector3 d = camera - enemy.GetTransform().Position();
    // The heading is measured from +z towards +x, so an offset of (1, 0, 1) gives 45 degrees.
    const float heading = glm::degrees(std::atan2(d.x, d.z));
    const float angle = engine::Angles::Between(engine::IdentityRotation(), engine::Angles::AngleAxis(heading, engine::Axis::Up));
    // A half turn of 180 degrees would take 180 / 240 = 0.75 s. The assertion below needs more
    // than 0.5 s, that is over 120 degrees, so that the turn is long enough to be caught while it
    // is going on.
    const float expected = angle / 240.0f;  // the template's angular speed
    ASSERT_GT(expected, 0.5f);
    EXPECT_FLOAT_EQ(animator->GetFloat("ShootingSpeedMul"), 0.5f) << "the controller's start value";
    enemy.RotateToPlayer();
    // Stops 0.06 s before the expected end; the 0.1 s that follows then reaches 0.04 s past it.
    // The multiplier has to change within that window.
    Seconds(expected - 0.06f);
    EXPECT_FLOAT_EQ(animator->GetFloat("ShootingSpeedMul"), 0.5f) << "still turning";
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(animator->GetFloat("ShootingSpeedMul"), 1.0f);
    // atan2 can give a negative heading, so it is wrapped first: -170 becomes 190.
    EXPECT_NEAR(enemy.RotationY(), engine::Angles::Wrap360(heading), 0.5f);
}

TEST_F(LevelTest, OnlyAnAgentWithADestinationArrives) {
    SignalCounter walker(Agent("Enemy 1").OnDestinationReached());
    SignalCounter stayer(Agent("Enemy 2").OnDestinationReached());
    // The shot alerts both agents; only the one with a destination then runs off and reports its
    // arrival.
    ShootAt([] { return engine::Vector3(0.0f, 0.0f, -12.0f); });
    Seconds(8.0f);
    EXPECT_EQ(walker.count, 1);
    EXPECT_EQ(stayer.count, 0);
    const engine::Vector3 a = world.ActiveScene().Find("Content/Level 1/Points/A")->GetTransform().Position();
    EXPECT_LT(glm::length(Agent("Enemy 1").GetTransform().Position() - a), 0.5f) << "it ran there over the mesh";
}

// Runs the same fixture on another level file, one with a third enemy.
class ThreeEnemies : public LevelTest {
protected:
    std::string LevelFile() const override { return "scenes/three.json"; }
};

// Two entries leave the bar list in the same frame, which must not shift the pairing of the one
// that stays. The third enemy is hurt first so that its bar can be told by its fill: 40 of 100
// lost leaves 0.6.
TEST_F(ThreeEnemies, TwoDeathsInOneFrameLoseBothBarsAndTheThirdKeepsItsOwn) {
    game::HealthBarsManager& bars = *game::HealthBarsManager::Current();
    ASSERT_EQ(bars.Bars().size(), 3u);
    game::AgentView& third = Agent("Enemy 3");
    for (const auto& bar : bars.Bars()) EXPECT_FALSE(bar.enemyHealth->Owner().ActiveSelf()) << "unhurt: hidden";
    third.GetDamaged(40, BodyCollider(third));
    // No collider is given, so this death comes from the damage alone.
    Agent("Enemy 1").GetDamaged(999, nullptr);
    Agent("Enemy 2").GetDamaged(999, nullptr);
    Frames(1);
    ASSERT_EQ(bars.Bars().size(), 1u);
    EXPECT_EQ(bars.Bars().front().enemy.Get(), &third) << "still paired with its own enemy";
    game::EnemyHealthBarItem* bar = bars.Bars().front().enemyHealth.Get();
    EXPECT_TRUE(bar->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(bar->barImage->FillAmount(), 0.6f);
    // The list has shrunk after the first frame; the bar objects under the canvas are counted one
    // frame later.
    Frames(1);
    EXPECT_EQ(world.ActiveScene().Find("Canvas/Bars")->GetTransform().ChildCount(), 1) << "the dead ones' bars are gone";
}

}  // namespace
