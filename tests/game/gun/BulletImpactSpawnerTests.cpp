/*
 * Raises a gun's miss event by hand and checks the effects that the spawner places in answer. No
 * shot is fired: the fixture builds an effect template in memory, fills the spawner's fields,
 * injects the gun and wakes the scene, and each test then feeds in hits. Effects are recognised
 * among the scene's root objects by a marker child. The tests also watch the event's subscriber
 * count, which has to follow the spawner being enabled, disabled and destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "GunInputFixture.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/math/Angles.h"
#include "game/gun/BulletImpactSpawner.h"

using engine::RaycastHit;
using engine::Ray;
using engine::SceneObject;
using engine::Vector3;

namespace {

constexpr float kTolerance = 1e-4f;

class BulletImpactSpawnerTest : public ::testing::Test {
protected:
    // The order counts: the template is in the asset table before the field names it, and the gun
    // is injected before the scene wakes.
    BulletImpactSpawnerTest() {
        // The marker that Impacts() looks for; both places must use the same name.
        impact->Root().CreateChild("Sparks");
        fields.assets["Effects/Impact.json"] = impact;
        gun = &scene.CreateObject("Gun").AddComponent<game::GunController>();
        spawner = &scene.CreateObject("Impacts").AddComponent<game::BulletImpactSpawner>();
        fields.Set(*spawner, "_scale", 0.5f);
        fields.Set(*spawner, "_bulletHitTemplate", "Effects/Impact.json");
        container.Bind<game::GunController>().FromInstance(gun);
        container.Inject(*spawner);
        world.AwakeScene(scene);
    }

    void Miss(const Vector3& point, const Vector3& normal) {
        RaycastHit hit;
        hit.point = point;
        hit.normal = normal;
        // The ray is the same for every miss and need not lead to the point, so the effect's place
        // and direction have to come from the hit.
        gun->OnMiss.Raise(std::make_pair(hit, Ray{{0, 0, 0}, {0, 0, 1}}));
    }

    /// Root objects made from the impact template, in the order they appeared.
    std::vector<SceneObject*> Impacts() const {
        std::vector<SceneObject*> out;
        for (const auto& root : scene.RootObjects()) {
            if (root->GetTransform().Find("Sparks") != nullptr) out.push_back(root.get());
        }
        return out;
    }

    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
    std::shared_ptr<engine::Template> impact = std::make_shared<engine::Template>("Impact");
    guninput::FieldSetter fields;
    engine::DiContainer container{nullptr, "test"};
    game::GunController* gun = nullptr;
    game::BulletImpactSpawner* spawner = nullptr;
};

TEST_F(BulletImpactSpawnerTest, EachMissSpawnsAnEffectOnTheSurfaceFacingAwayFromItAtTheAuthoredScale) {
    struct Case {
        Vector3 point;
        Vector3 normal;
    };
    // Normals have unit length, as they are compared with a forward vector. The ground's points
    // straight up, a direction that needs care when a rotation is built around the up axis.
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, -1.0f}},                // a wall facing the player
        {{-4.0f, 0.0f, 10.0f}, {0.0f, 1.0f, 0.0f}},               // the ground
        {{0.0f, 5.0f, -2.0f}, glm::normalize(Vector3{1, 1, -1})}, // a slanted face
    };
    for (const Case& c : cases) Miss(c.point, c.normal);

    const std::vector<SceneObject*> spawned = Impacts();
    // Guards the indexing below, which pairs effects with cases by order of appearance. No frame
    // has run, so the effects are made while the event is raised.
    ASSERT_EQ(spawned.size(), std::size(cases));
    for (std::size_t i = 0; i < spawned.size(); ++i) {
        SCOPED_TRACE(i);
        const engine::Transform& t = spawned[i]->GetTransform();
        EXPECT_EQ(t.Parent(), nullptr);
        EXPECT_NEAR(glm::distance(t.Position(), cases[i].point), 0.0f, kTolerance);
        EXPECT_NEAR(glm::distance(t.Forward(), cases[i].normal), 0.0f, kTolerance);
        EXPECT_EQ(t.LocalScale(), Vector3(0.5f));
    }
}

TEST_F(BulletImpactSpawnerTest, ADisabledSpawnerSpawnsNothingAndReEnablingListensAgainOnce) {
    spawner->SetEnabled(false);
    Miss({0, 0, 5}, {0, 0, -1});
    EXPECT_TRUE(Impacts().empty());

    spawner->SetEnabled(true);
    spawner->SetEnabled(false);
    spawner->SetEnabled(true);
    Miss({0, 0, 5}, {0, 0, -1});
    EXPECT_EQ(Impacts().size(), 1u);  // one subscription, however often it was re-enabled
    // Counted directly as well, so a leftover subscription shows even if it spawned nothing.
    EXPECT_EQ(gun->OnMiss.SubscriberCount(), 1u);
}

TEST_F(BulletImpactSpawnerTest, ADestroyedSpawnerStopsListening) {
    world.Destroy(spawner->Owner());
    // The step lets the destruction take effect before the miss. The gun sits on another object
    // and lives on, so its event can still be raised.
    world.Step(0.02f);
    Miss({0, 0, 5}, {0, 0, -1});
    EXPECT_TRUE(Impacts().empty());
    EXPECT_EQ(gun->OnMiss.SubscriberCount(), 0u);
}

}  // namespace
