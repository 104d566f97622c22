// Shot resolution: the ray, the bullet's flight, what happens on arrival, and the recoil.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "GunRig.h"
#include "engine/math/Angles.h"

namespace guntest {
namespace {

using game::EGunState;
using Miss = std::pair<engine::RaycastHit, engine::Ray>;

class GunShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        misses = std::make_shared<std::vector<Miss>>();
    }
    // Starts the level and records every miss.
    void StartAndWatch() {
        rig.Start();
        _missSub = rig.gun->OnMiss.Subscribe([m = misses](const Miss& miss) { m->push_back(miss); });
    }
    void Fire() {
        rig.ZoomUp();
        rig.Release();
    }

    GunRig rig;
    std::shared_ptr<std::vector<Miss>> misses;

private:
    engine::Subscription _missSub;
};

TEST_F(GunShotTest, ShotPlaysTheSoundPulsesOnceAndSpawnsABulletBesideTheEye) {
    StartAndWatch();
    Fire();
    ASSERT_EQ(rig.mixer->OneShots().size(), 1u);
    EXPECT_EQ(rig.mixer->OneShots()[0].clipName, "shot1");
    EXPECT_FLOAT_EQ(rig.mixer->OneShots()[0].volume, 1.0f);
    EXPECT_EQ(rig.haptics->MediumImpacts(), 1);
    ASSERT_EQ(rig.BulletsInFlight(), 1);
    EXPECT_EQ(rig.gun->Ammo(), 2);
}

TEST_F(GunShotTest, ShotAtTheSkyFliesNineHundredUnitsAndVanishes) {
    StartAndWatch();
    Fire();
    rig.Wait(2.3f);  // 900 / 360 = 2.5 s
    EXPECT_EQ(rig.BulletsInFlight(), 1);
    rig.Wait(0.3f);
    EXPECT_EQ(rig.BulletsInFlight(), 0);
    EXPECT_TRUE(misses->empty());
}

TEST_F(GunShotTest, WallWithoutDamageRaisesOnMissOnlyOnArrival) {
    engine::BoxCollider& wall = rig.Wall("Wall", 36.5f, BuildingLayer);
    StartAndWatch();
    rig.Frames(1);
    Fire();
    EXPECT_TRUE(misses->empty());
    const float arrival = rig.SecondsUntil([&] { return !misses->empty(); }, 1.0f);
    EXPECT_NEAR(arrival, 36.0f / 360.0f, 2.5f * FrameSeconds);
    ASSERT_EQ(misses->size(), 1u);
    EXPECT_EQ((*misses)[0].first.collider, &wall);
    EXPECT_NEAR((*misses)[0].first.point.z, 36.0f, 1e-3f);
    EXPECT_NEAR((*misses)[0].second.direction.z, 1.0f, 1e-5f);
    rig.Frames(1);
    EXPECT_EQ(rig.BulletsInFlight(), 0);
}

TEST_F(GunShotTest, ShotPassesThroughOtherLayersAndTriggers) {
    struct Case {
        const char* name;
        int layer;
        bool trigger;
    };
    const Case blockers[] = {{"a collider on another layer", OtherLayer, false}, {"a trigger", 0, true}};
    for (const Case& c : blockers) {
        SCOPED_TRACE(c.name);
        GunRig local;
        DamageLog log;
        local.Wall("Blocker", 10.0f, c.layer, c.trigger);
        engine::BoxCollider& target = local.Target("Target", 20.0f, log);
        local.Start();
        local.Frames(1);
        local.ZoomUp();
        local.Release();
        local.Wait(0.2f);
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls[0].second, &target);
    }
}

TEST_F(GunShotTest, DamageIsThatOfTheRifleSelectedAtArrival) {
    DamageLog log;
    engine::BoxCollider& target = rig.Target("Target", 90.5f, log);
    StartAndWatch();
    rig.Frames(1);
    Fire();
    rig.Frames(2);
    EXPECT_TRUE(log.calls.empty());  // a quarter of a second away
    rig.weaponsManager.SelectWeapon(game::EWeapon::SniperRifle_2);
    rig.Wait(0.3f);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].first, 99);
    EXPECT_EQ(log.calls[0].second, &target);
    EXPECT_TRUE(misses->empty());
}

TEST_F(GunShotTest, DamageableOnAnAncestorIsFound) {
    DamageLog log;
    engine::SceneObject& body = rig.scene.CreateObject("Body");
    body.AddComponent<DamageProbe>().log = &log;
    engine::SceneObject& head = body.CreateChild("Head");
    head.GetTransform().SetPosition({0.0f, 0.0f, 20.0f});
    auto& headCollider = head.AddComponent<engine::BoxCollider>();
    StartAndWatch();
    rig.Frames(1);
    Fire();
    rig.Wait(0.2f);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].second, &headCollider);
}

TEST_F(GunShotTest, TargetDestroyedInFlightIsNeitherDamagedNorMissed) {
    DamageLog log;
    engine::BoxCollider& target = rig.Target("Target", 90.5f, log);
    StartAndWatch();
    rig.Frames(1);
    Fire();
    rig.Frames(1);
    rig.world.Destroy(target.Owner());
    rig.Wait(0.4f);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(misses->empty());
    EXPECT_EQ(rig.BulletsInFlight(), 0);
}

TEST_F(GunShotTest, TargetDeactivatedInFlightCountsAsUndamageable) {
    DamageLog log;
    engine::BoxCollider& target = rig.Target("Target", 90.5f, log);
    StartAndWatch();
    rig.Frames(1);
    Fire();
    rig.Frames(1);
    target.Owner().SetActive(false);
    rig.Wait(0.4f);
    EXPECT_TRUE(log.calls.empty());
    ASSERT_EQ(misses->size(), 1u);
    EXPECT_EQ((*misses)[0].first.collider, &target);
}

TEST_F(GunShotTest, RecoilTiltsTheCameraUpAndBackWithoutTouchingThePivot) {
    rig.pivot.GetTransform().SetEulerAngles({5.0f, 30.0f, 0.0f});
    StartAndWatch();
    const engine::Quaternion start = rig.camera->GetTransform().LocalRotation();
    const engine::Quaternion pivot = rig.pivot.GetTransform().Rotation();
    const float forwardBefore = rig.camera->GetTransform().Forward().y;
    Fire();
    float peak = 0.0f;
    float forwardAtPeak = forwardBefore;
    for (int i = 0; i < 8; ++i) {
        rig.Frames(1);
        const float angle = engine::Angles::Between(rig.camera->GetTransform().LocalRotation(), start);
        if (angle > peak) {
            peak = angle;
            forwardAtPeak = rig.camera->GetTransform().Forward().y;
        }
    }
    EXPECT_NEAR(peak, 2.0f, 0.01f);
    EXPECT_GT(forwardAtPeak, forwardBefore);  // the view tilts up
    rig.Wait(0.15f);
    EXPECT_TRUE(engine::Angles::SameRotation(rig.camera->GetTransform().LocalRotation(), start, 0.1f));
    EXPECT_TRUE(engine::Angles::SameRotation(rig.pivot.GetTransform().Rotation(), pivot, 0.1f));
}

}  // namespace
}  // namespace guntest
