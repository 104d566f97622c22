// The shot that will kill the level's last enemy is known when it is fired: the gun raises
// OnFinalShot then, for that shot only, with the bullet and the path it will fly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GunRig.h"
#include "game/core/IAgentView.h"
#include "game/environment/IDamagable.h"

namespace guntest {
namespace {

/// A figure that dies from `health` points of damage or a hit on its head collider.
class FigureProbe final : public engine::Component, public game::IDamagable, public game::IAgentView {
    LONGSHOT_COMPONENT(FigureProbe)
public:
    // The kill test runs before the subtraction because WouldBeKilledBy works on the health left
    // before the hit. With health 15 and damage 10 it sees 5 and the figure lives; subtracting
    // first would count the hit twice, 5 - 10, and kill it.
    void GetDamaged(int damageValue, engine::Collider* hitPart) override {
        if (WouldBeKilledBy(damageValue, hitPart)) dead = true;
        health -= damageValue;
    }
    bool IsCivil() const override { return civil; }
    bool IsDead() const override { return dead; }
    // Exactly zero health left counts as death, and a figure already dead gives false, so no shot
    // can kill it twice. A null part skips the head check and leaves health alone to decide.
    bool WouldBeKilledBy(int damage, const engine::Collider* part) const override {
        return !dead && (health - damage <= 0 || (part != nullptr && part == head));
    }
    bool HasDestination() const override { return false; }
    engine::Vector3 Position() const override { return engine::Vector3(0.0f); }
    engine::Vector3 BulletsSpawnPos() const override { return engine::Vector3(0.0f); }
    float RotationY() const override { return 0.0f; }
    engine::Signal<>& OnDestinationReached() override { return signal; }
    engine::Signal<>& OnDieCommand() override { return signal; }
    engine::Signal<>& OnGetDamagedCommand() override { return signal; }
    void AnimationTransition(const std::string&) override {}
    void AnimationInstant(const std::string&) override {}
    void GoToDestination() override {}
    void RotateToPlayer() override {}
    void AddToHealthsManager() override {}
    void Disable() override {}

    int health = 100;
    bool civil = false;
    bool dead = false;
    const engine::Collider* head = nullptr;
    engine::Signal<> signal;
};

struct Case {
    const char* what;
    int enemiesAlive;
    bool civil;
    int health;
    bool onTheHead;
    bool finalShot;
};

TEST(GunFinalShot, IsRaisedForTheShotThatWillKillTheLastEnemyOnly) {
    const Case cases[] = {
        {"the last enemy, shot for the rest of its health", 1, false, 1, false, true},
        {"the last enemy, shot in the head whatever its health", 1, false, 1000, true, true},
        {"the last enemy, a shot it survives", 1, false, 1000, false, false},
        {"one of two enemies left", 2, false, 1, false, false},
        {"a civilian while one enemy is left", 1, true, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GunRig rig;
        engine::BoxCollider& box = rig.Wall("Figure", 30.0f);
        auto& figure = box.Owner().AddComponent<FigureProbe>();
        figure.health = c.health;
        figure.civil = c.civil;
        if (c.onTheHead) figure.head = &box;
        std::vector<game::FinalShot> raised;
        rig.Start();
        engine::Subscription watch = rig.gun->OnFinalShot.Subscribe([&raised](const game::FinalShot& shot) { raised.push_back(shot); });
        // The probe's AddToHealthsManager does nothing, so the count is set by hand; that is how a
        // single figure can stand for one of two enemies left.
        rig.gameController.EnemyCount().SetValue(c.enemiesAlive);
        rig.Frames(1);
        rig.ZoomUp();
        rig.Release();
        // This has to be an ASSERT: on a mismatch it leaves the test before raised[0] is read from
        // an empty vector.
        ASSERT_EQ(raised.size(), c.finalShot ? 1u : 0u) << "known as the shot is fired, before the bullet arrives";
        if (c.finalShot) {
            EXPECT_TRUE(raised[0].bullet) << "the bullet in flight";
            EXPECT_GT(raised[0].to.z, 25.0f) << "where it will strike: the figure's face";
            EXPECT_LT(raised[0].to.z, 30.0f);
            // Flight time is path length over a speed of 360 units per second: 27 units would take
            // 0.075 s.
            EXPECT_NEAR(raised[0].flightSeconds, glm::length(raised[0].to - raised[0].from) / 360.0f, 1e-5f);
        }
        // A path of 30 units takes about 0.083 s at that speed, so 0.3 s leaves room for the
        // bullet to land.
        rig.Wait(0.3f);
        if (c.finalShot) {
            EXPECT_TRUE(figure.dead) << "the hit kills as foretold";
        }
        // One per level: a second shot at a last enemy still standing is not announced again.
        if (c.finalShot) {
            // Only the flag is put back. In the first case health is already at or below zero and
            // in the second the box is still the head, so WouldBeKilledBy gives true again and the
            // figure itself does not rule out a second announcement.
            figure.dead = false;
            rig.Wait(1.0f);
            rig.ZoomUp();
            rig.Release();
            EXPECT_EQ(raised.size(), 1u);
        }
    }
}

}  // namespace
}  // namespace guntest
