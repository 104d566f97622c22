// A shipped level played as a player would, listening and looking: a torso shot on an enemy,
// then the barrel by the house, then every enemy left. Each thing a player sees happen is
// heard (the sound player's own record of what it played), a hit that does not kill shows the
// hit marker, and the blast's effects come from the level's pool and go back to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Angles.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/Camera.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/ui/CanvasGroup.h"
#include "game/agents/AgentView.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/BodyPartMono.h"
#include "game/core/LevelsManager.h"
#include "game/environment/BuildingExplodable.h"
#include "game/environment/EffectPool.h"
#include "game/environment/ExplosionBarrel.h"
#include "game/gun/GunController.h"
#include "game/ui/UIKillFeedback.h"
#include "game/ui/UINavigation.h"
#include "ShippedGame.h"

namespace {

using namespace game;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMountainCheckpoint = 4;  // the fifth level: six enemies, a house with a barrel beside it

class ShippedLevelFeelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1920, 1080);
        SoundPlayer::SetPlayListener([this](ESound sound, float volume) {
            heard.emplace_back(std::string(engine::EnumName(sound)), volume);
        });
    }
    void TearDown() override {
        SoundPlayer::SetPlayListener(nullptr);
        engine::PhysicsLayers::Reset();
    }

    int Heard(const std::string& key) const {
        return static_cast<int>(std::count_if(heard.begin(), heard.end(), [&](const auto& h) { return h.first == key; }));
    }
    void Seconds(engine::World& world, float seconds) { world.StepFrames(static_cast<int>(seconds / kFrame), kFrame); }

    /// Turns the view so the middle of the screen lies on `point`, as a drag would.
    static void AimAt(engine::Camera& camera, const engine::Vector3& point) {
        engine::Transform& pivot = *camera.GetTransform().Parent();
        const engine::Quaternion look = engine::Angles::LookRotation(point - camera.GetTransform().Position());
        pivot.SetRotation(look * glm::inverse(camera.GetTransform().LocalRotation()));
    }

    /// Raises the scope, holds the aim on `where()` while it rises, and fires.
    void Fire(engine::World& world, GunController& gun, engine::Camera& camera,
              const std::function<engine::Vector3()>& where) {
        for (int i = 0; i < 240 && gun.State().Value() != EGunState::Idle; ++i) world.StepFrames(1, kFrame);
        ASSERT_EQ(gun.State().Value(), EGunState::Idle);
        gun.OnPointerDown();
        for (int i = 0; i < 60 && gun.State().Value() != EGunState::Zoomed; ++i) {
            AimAt(camera, where());
            world.StepFrames(1, kFrame);
        }
        ASSERT_EQ(gun.State().Value(), EGunState::Zoomed);
        AimAt(camera, where());
        gun.OnPointerUp();
    }

    static engine::Vector3 PartOf(AgentView& agent, BodyPart part) {
        for (BodyPartMono* tag : agent.Owner().GetComponentsInChildren<BodyPartMono>()) {
            if (tag->BodyPart != part) continue;
            if (auto* collider = tag->Owner().GetComponent<engine::Collider>()) return collider->WorldBounds().Center();
        }
        return agent.Position() + engine::Vector3(0.0f, 1.2f, 0.0f);
    }

    std::vector<std::pair<std::string, float>> heard;
};

TEST_F(ShippedLevelFeelTest, ATorsoShotThenTheBarrelByTheHouseThenTheRestAreAllHeardAndSeen) {
    engine::ScopedDataDirectory data;
    engine::LogCapture log;
    const shipped_game::ShippedGame shipped;
    {
        engine::World world;
        engine::Scene* started = shipped.StartLevel(world, kMountainCheckpoint);
        ASSERT_NE(started, nullptr);
        engine::Scene& scene = *started;
        Seconds(world, 1.0f);

        auto* levels = scene.FindFirst<LevelsManager>(true);
        ASSERT_NE(levels, nullptr);
        engine::Camera* camera = levels->GetCamera();
        GunController* gun = GunController::Current();
        EffectPool* pool = EffectPool::Current();
        UINavigation* windows = UINavigation::Current();
        auto* feedback = scene.FindFirst<UIKillFeedback>(true);
        ASSERT_TRUE(camera && gun && pool && windows && feedback && feedback->hitMarker);
        engine::SceneObject* played = levels->Levels()[kMountainCheckpoint].Get();
        std::vector<AgentView*> enemies;
        ExplosionBarrel* byTheHouse = nullptr;
        engine::Vector3 house{0.0f};
        played->ForEachInHierarchy([&](engine::SceneObject& o) {
            if (auto* a = o.GetComponent<AgentView>(); a != nullptr && !a->IsCivil()) enemies.push_back(a);
            if (auto* b = o.GetComponent<BuildingExplodable>()) house = b->GetTransform().Position();
        });
        float nearest = 1e9f;
        played->ForEachInHierarchy([&](engine::SceneObject& o) {
            auto* b = o.GetComponent<ExplosionBarrel>();
            if (b == nullptr) return;
            const float d = glm::length(b->GetTransform().Position() - house);
            if (d < nearest) {
                nearest = d;
                byTheHouse = b;
            }
        });
        ASSERT_EQ(enemies.size(), 6u);
        ASSERT_NE(byTheHouse, nullptr);

        // A torso shot on the first enemy: it stands, is hurt, and the hit marker shows.
        AgentView& first = *enemies.front();
        Fire(world, *gun, *camera, [&] { return PartOf(first, BodyPart::Torso); });
        bool marked = false;
        for (int i = 0; i < 30 && !marked; ++i) {
            world.StepFrames(1, kFrame);
            marked = feedback->hitMarker->Owner().ActiveSelf() && feedback->hitMarker->Alpha() > 0.0f;
        }
        EXPECT_FALSE(first.isDead) << "the first rifle takes more than one torso shot";
        EXPECT_TRUE(marked) << "a hit that does not kill shows the hit marker";
        EXPECT_EQ(Heard("Shot1"), 1);
        EXPECT_EQ(Heard("ZoomIn"), 1);
        EXPECT_GE(Heard("BulletHit1"), 1);
        EXPECT_GE(Heard("EnemyHurt1"), 1);

        // The barrel by the house: steel rings, the blast is heard and comes from the pool.
        const int madeBefore = pool->Made(EEffect::Explosion);
        Fire(world, *gun, *camera, [&] { return byTheHouse->GetTransform().Position() + engine::Vector3(0, 0.5f, 0); });
        bool blasted = false;
        for (int i = 0; i < 30 && !blasted; ++i) {
            world.StepFrames(1, kFrame);
            blasted = pool->Playing(EEffect::Explosion) > 0;
        }
        EXPECT_TRUE(blasted);
        EXPECT_EQ(Heard("BulletHitMetal"), 1);
        EXPECT_EQ(Heard("Explosion"), 1);
        Seconds(world, 6.0f);  // the last of its smoke has risen and faded
        EXPECT_EQ(pool->Playing(EEffect::Explosion), 0) << "the blast went back to its pool";
        EXPECT_EQ(pool->Made(EEffect::Explosion), madeBefore) << "the pool made nothing in play";

        // The rest, one head shot each, as they run and shoot back.
        for (int shot = 0; shot < 30 && !windows->IsVictoryShown(); ++shot) {
            AgentView* target = nullptr;
            for (AgentView* e : enemies) {
                if (!e->isDead) target = target == nullptr ? e : target;
            }
            if (target == nullptr) break;
            Fire(world, *gun, *camera, [&] { return PartOf(*target, BodyPart::Head); });
            Seconds(world, 0.3f);
        }
        for (int i = 0; i < 5 * 60 && !windows->IsVictoryShown(); ++i) world.StepFrames(1, kFrame);
        ASSERT_TRUE(windows->IsVictoryShown());
        Seconds(world, 1.0f);

        EXPECT_GE(Heard("EnemyHurt2"), 1) << "the dying cry out";
        EXPECT_GE(Heard("ZoomOut"), 1);
        EXPECT_GE(Heard("RewardCount"), 3) << "the coin count ticks on the victory window";
        const bool enemyShot = std::any_of(heard.begin(), heard.end(), [](const auto& h) {
            return h.first == "Shot1" && h.second == 0.5f;
        });
        EXPECT_TRUE(enemyShot) << "the enemies' shots are heard at half volume";
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Entries().empty() ? "" : log.Entries().front().message);
}

}  // namespace
