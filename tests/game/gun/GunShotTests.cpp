// Shot resolution: the ray, the bullet's flight, what happens on arrival, and the recoil.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GunRig.h"
#include "engine/math/Angles.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

namespace guntest {
namespace {

using game::EGunState;
using Miss = std::pair<engine::RaycastHit, engine::Ray>;

// The rig is built but not started when a test body begins, leaving room to place targets or set
// fields before StartAndWatch.
class GunShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        misses = std::make_shared<std::vector<Miss>>();
    }
    // Starts the level and records every miss.
    void StartAndWatch() {
        rig.Start();
        // Subscribed after the start, so only misses from the test's own shots are kept. The
        // handler holds its own share of the vector, which keeps it alive as long as the handler
        // is.
        _missSub = rig.gun->OnMiss.Subscribe([m = misses](const Miss& miss) { m->push_back(miss); });
    }
    // The shot goes off on release, not on press. No frame is run afterwards, so on return the
    // bullet is still at its starting point.
    void Fire() {
        rig.ZoomUp();
        rig.Release();
    }

    GunRig rig;
    std::shared_ptr<std::vector<Miss>> misses;

private:
    engine::Subscription _missSub;
};

TEST_F(GunShotTest, ShotPlaysTheSoundPulsesOnceAndLeavesOneBulletInFlight) {
    StartAndWatch();
    rig.ZoomUp();
    const std::size_t before = rig.mixer->OneShots().size();  // the scope coming up is heard too
    // The checks follow with no frame in between, so sound, pulse, bullet and ammunition count
    // must all change within the release call itself.
    rig.Release();
    ASSERT_EQ(rig.mixer->OneShots().size(), before + 1);
    EXPECT_EQ(rig.mixer->OneShots().back().clipName, "shot1");
    EXPECT_FLOAT_EQ(rig.mixer->OneShots().back().volume, 1.0f);
    EXPECT_EQ(rig.haptics->MediumImpacts(), 1);
    ASSERT_EQ(rig.BulletsInFlight(), 1);
    EXPECT_EQ(rig.gun->Ammo(), 2);
}

TEST_F(GunShotTest, TheBulletStartsOneUnitRightAndOneDownOfTheEyeInWorldAxesFacingTheShot) {
    // The offset is in world axes, whatever way the view faces: (1, -1, 0) from the eye.
    struct Case {
        const char* name;
        engine::Vector3 eye;
        float yaw;
        engine::Vector3 start;
        engine::Vector3 forward;
    } cases[] = {
        {"facing +z from the origin", {0, 0, 0}, 0.0f, {1, -1, 0}, {0, 0, 1}},
        {"facing +x from elsewhere", {5, 10, -3}, 90.0f, {6, 9, -3}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GunRig local;
        local.pivot.GetTransform().SetPosition(c.eye);
        // With a yaw of 90° an offset that turned with the view would start the bullet at (5, 9,
        // -4); world axes give (5, 10, -3) + (1, -1, 0) = (6, 9, -3).
        local.pivot.GetTransform().SetEulerAngles({0.0f, c.yaw, 0.0f});
        local.Start();
        local.ZoomUp();
        local.Release();
        engine::SceneObject* bullet = local.scene.Find("Bullet");
        ASSERT_NE(bullet, nullptr);
        const engine::Vector3 at = bullet->GetTransform().Position();
        const engine::Vector3 forward = bullet->GetTransform().Forward();
        EXPECT_NEAR(at.x, c.start.x, 1e-4f);
        EXPECT_NEAR(at.y, c.start.y, 1e-4f);
        EXPECT_NEAR(at.z, c.start.z, 1e-4f);
        EXPECT_NEAR(forward.x, c.forward.x, 1e-4f);
        EXPECT_NEAR(forward.y, c.forward.y, 1e-4f);
        EXPECT_NEAR(forward.z, c.forward.z, 1e-4f);
    }
}

TEST_F(GunShotTest, TheShotReachesOneHundredAndFiftyUnits) {
    // A wall whose face is 148.5 units away is hit (the bullet arrives after 148.5 / 360 s
    // and, nothing there being damageable, reports a miss); one at 150.5 is out of reach and
    // the bullet flies on into the sky (900 units, 2.5 s) with no report.
    struct Case {
        float face;
        bool reached;
    } cases[] = {{148.5f, true}, {150.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        GunRig local;
        // The box is one unit deep and placed by its centre, so half a unit is added to put the
        // near face at the distance under test.
        local.Wall("Wall", c.face + 0.5f);
        int missCount = 0;
        local.Start();
        auto sub = local.gun->OnMiss.Subscribe([&](const Miss&) { ++missCount; });
        local.ZoomUp();
        local.Release();
        // One second lies between the two outcomes: the wall is reached after about 0.41 s, while
        // a bullet bound for the sky is still flying.
        local.Wait(1.0f);
        EXPECT_EQ(missCount, c.reached ? 1 : 0);
        EXPECT_EQ(local.BulletsInFlight(), c.reached ? 0 : 1);
    }
}

TEST_F(GunShotTest, EachShotRedrawsTheHudsMagazineRow) {
    auto armed = std::make_shared<engine::Sprite>("armed", engine::Vector2Int(8, 16));
    auto used = std::make_shared<engine::Sprite>("used", engine::Vector2Int(8, 16));
    engine::SceneObject& bar = *rig.scene.Find("Hud/BulletsBar");
    rig.fields.objects["Hud/BulletsBar/Icon"] = &bar.CreateChild("Icon").AddComponent<engine::Image>();
    rig.fields.assets["armed"] = armed;
    rig.fields.assets["used"] = used;
    // The icon and both sprites are set before the start, because the first reload already draws
    // the row.
    rig.fields.Set(*rig.hud, "bulletsInRow", nlohmann::json::array({"Hud/BulletsBar/Icon"}));
    rig.fields.Set(*rig.hud, "armedBulletSprite", "armed");
    rig.fields.Set(*rig.hud, "usedBulletSprite", "used");
    // The row as shown: 'A' for armed, 'U' for used, in sibling order.
    auto row = [&] {
        std::string out;
        for (const auto& child : bar.Children()) {
            // Icons waiting to be destroyed can still be listed as children; counting them would
            // mix an old row with the new one.
            if (child->IsBeingDestroyed()) continue;
            const auto* image = child->GetComponent<engine::Image>();
            out += image->GetSprite() == armed ? 'A' : image->GetSprite() == used ? 'U' : '?';
        }
        return out;
    };
    StartAndWatch();
    EXPECT_EQ(row(), "AAA") << "the first reload shows a full magazine of 3";
    Fire();
    EXPECT_EQ(row(), "AAU");
    rig.Wait(0.3f);  // the recoil (0.2 s) is over; the scope is still up
    ASSERT_EQ(rig.State(), EGunState::Zoomed);
    // No new press is needed: the zoom-out delay of 1 s has not run out, so releasing again fires
    // the second shot.
    rig.Release();
    EXPECT_EQ(row(), "AUU");
}

TEST_F(GunShotTest, ShotAtTheSkyFliesNineHundredUnitsAndVanishes) {
    StartAndWatch();
    Fire();
    // At 360 units per second the bullet has covered 828 of its 900 units here, and the further
    // 0.3 s takes it past the end.
    rig.Wait(2.3f);  // 900 / 360 = 2.5 s
    EXPECT_EQ(rig.BulletsInFlight(), 1);
    rig.Wait(0.3f);
    EXPECT_EQ(rig.BulletsInFlight(), 0);
    EXPECT_TRUE(misses->empty());
}

TEST_F(GunShotTest, WallWithoutDamageRaisesOnMissOnlyOnArrival) {
    // Centre at 36.5 puts the face at 36, which gives a flight of 0.1 s, or five frames.
    engine::BoxCollider& wall = rig.Wall("Wall", 36.5f, BuildingLayer);
    StartAndWatch();
    rig.Frames(1);
    Fire();
    EXPECT_TRUE(misses->empty());
    const float arrival = rig.SecondsUntil([&] { return !misses->empty(); }, 1.0f);
    // The tolerance of 2.5 frames allows for arrival being noticed only on whole frames.
    EXPECT_NEAR(arrival, 36.0f / 360.0f, 2.5f * FrameSeconds);
    ASSERT_EQ(misses->size(), 1u);
    EXPECT_EQ((*misses)[0].first.collider, &wall);
    EXPECT_NEAR((*misses)[0].first.point.z, 36.0f, 1e-3f);
    EXPECT_NEAR((*misses)[0].second.direction.z, 1.0f, 1e-5f);
    // The miss may be reported before the visual is put away, so one more frame is given before
    // counting bullets.
    rig.Frames(1);
    EXPECT_EQ(rig.BulletsInFlight(), 0);
}

TEST_F(GunShotTest, ShotPassesThroughOtherLayersAndTriggers) {
    struct Case {
        const char* name;
        int layer;
        bool trigger;
    };
    // The trigger sits on layer 0, where solid boxes do stop a shot, so its trigger flag alone
    // must let the ray through.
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
        // The target's face at 19.5 units is reached in about 0.05 s, well within this wait.
        local.Wait(0.2f);
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls[0].second, &target);
    }
}

TEST_F(GunShotTest, DamageIsThatOfTheRifleSelectedAtArrival) {
    DamageLog log;
    // The face is 90 units away, a flight of 0.25 s. That leaves time to change rifles after two
    // frames (0.04 s), while the shot itself was fired with the rifle that deals 10.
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
    // The probe is on the parent and the collider on the child, so the search for something
    // damageable has to climb from the collider. The log must still name the head's collider as
    // the part hit.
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
    // The target goes about 0.02 s into a flight of 0.25 s. On arrival there is no collider left
    // to report, so no miss is raised, yet the bullet must still be put away.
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
    // Unlike a destroyed target, an inactive one still exists: the probe is not told of the hit,
    // and the miss names the original collider.
    target.Owner().SetActive(false);
    rig.Wait(0.4f);
    EXPECT_TRUE(log.calls.empty());
    ASSERT_EQ(misses->size(), 1u);
    EXPECT_EQ((*misses)[0].first.collider, &target);
}

TEST_F(GunShotTest, RecoilTiltsTheCameraUpAndBackWithoutTouchingThePivot) {
    // The pivot starts turned and tilted, so a recoil written to the pivot instead of the camera
    // would show up in the last check.
    rig.pivot.GetTransform().SetEulerAngles({5.0f, 30.0f, 0.0f});
    StartAndWatch();
    const engine::Quaternion start = rig.camera->GetTransform().LocalRotation();
    const engine::Quaternion pivot = rig.pivot.GetTransform().Rotation();
    const float forwardBefore = rig.camera->GetTransform().Forward().y;
    Fire();
    float peak = 0.0f;
    float forwardAtPeak = forwardBefore;
    // Eight frames are 0.16 s, enough to pass the peak at 0.1 s and see the start of the return,
    // so the largest angle sampled is the peak.
    for (int i = 0; i < 8; ++i) {
        rig.Frames(1);
        const float angle = engine::Angles::Between(rig.camera->GetTransform().LocalRotation(), start);
        if (angle > peak) {
            peak = angle;
            // The angle between rotations has no sign, so the forward vector is kept to tell up
            // from down. With the view 5° below level, its y rises from about -0.087 to -0.052 at
            // the peak.
            forwardAtPeak = rig.camera->GetTransform().Forward().y;
        }
    }
    EXPECT_NEAR(peak, 2.0f, 0.01f);
    EXPECT_GT(forwardAtPeak, forwardBefore);  // the view tilts up
    // About 0.3 s after the shot the 0.2 s recoil is over, so the camera must be back within a
    // tenth of a degree.
    rig.Wait(0.15f);
    EXPECT_TRUE(engine::Angles::SameRotation(rig.camera->GetTransform().LocalRotation(), start, 0.1f));
    EXPECT_TRUE(engine::Angles::SameRotation(rig.pivot.GetTransform().Rotation(), pivot, 0.1f));
}

}  // namespace
}  // namespace guntest
