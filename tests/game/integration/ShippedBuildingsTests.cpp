// The shipped levels' buildings, played as the game plays them: every building has a barrel
// beside it that brings it down, and setting that barrel off costs the player nothing but the
// enemies near it (no civilian stands within its blast).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/core/IGameController.h"
#include "game/core/LevelsManager.h"
#include "game/environment/BuildingExplodable.h"
#include "game/environment/ExplosionBarrel.h"
#include "ShippedGame.h"

namespace {

using namespace game;

using shipped_game::kSource;
constexpr float kFrame = 1.0f / 60.0f;

std::vector<int> LevelsWithBuildings() {
    std::ifstream in(kSource / "tools/levels/summary.json");
    const nlohmann::json summary = nlohmann::json::parse(in);
    std::vector<int> levels;
    for (const auto& level : summary["levels"]) {
        if (level["buildings"].get<int>() > 0) levels.push_back(level["level"].get<int>() - 1);
    }
    return levels;
}

// How far a point lies from an axis-aligned box (zero inside it).
float OutsideOf(const engine::Bounds& box, const engine::Vector3& point) {
    const engine::Vector3 nearest = glm::clamp(point, box.min, box.max);
    return glm::length(nearest - point);
}

class ShippedBuildingTest : public ::testing::TestWithParam<int> {};

TEST_P(ShippedBuildingTest, EachBuildingHasABarrelBesideItThatBringsItDownAndHarmsNoCivilian) {
    const int level = GetParam();
    engine::Screen::SetSize(1200, 900);
    engine::ScopedDataDirectory data;
    engine::LogCapture log;
    const shipped_game::ShippedGame shipped;
    {
        engine::World world;
        engine::Scene* started = shipped.StartLevel(world, level);
        ASSERT_NE(started, nullptr);
        engine::Scene& scene = *started;
        world.StepFrames(120, kFrame);  // the buildings' warm-up is over

        auto* levels = scene.FindFirst<LevelsManager>(true);
        ASSERT_NE(levels, nullptr);
        engine::SceneObject* played = levels->Levels()[static_cast<std::size_t>(level)].Get();
        ASSERT_NE(played, nullptr);
        std::vector<BuildingExplodable*> buildings;
        std::vector<ExplosionBarrel*> barrels;
        played->ForEachInHierarchy([&](engine::SceneObject& o) {
            if (auto* b = o.GetComponent<BuildingExplodable>()) buildings.push_back(b);
            if (auto* b = o.GetComponent<ExplosionBarrel>()) barrels.push_back(b);
        });
        ASSERT_FALSE(buildings.empty());

        // Each building's nearest barrel stands within two units of its walls.
        std::vector<ExplosionBarrel*> chosen;
        for (BuildingExplodable* building : buildings) {
            ASSERT_NE(building->BigCollider.Get(), nullptr);
            const engine::Bounds outline = building->BigCollider->WorldBounds();
            ExplosionBarrel* nearest = nullptr;
            float gap = 1e9f;
            for (ExplosionBarrel* barrel : barrels) {
                const float d = OutsideOf(outline, barrel->GetTransform().Position());
                if (d < gap) {
                    gap = d;
                    nearest = barrel;
                }
            }
            ASSERT_NE(nearest, nullptr);
            EXPECT_LT(gap, 2.0f) << building->Owner().Name() << ": no barrel beside it";
            chosen.push_back(nearest);
        }

        // No civilian within any of those barrels' blasts: setting them off is never a defeat.
        // Where every piece of each building stands before the blast: the fragments the collapse
        // sets loose and the kit's pieces resting above them.
        std::vector<std::vector<std::pair<engine::Rigidbody*, engine::Vector3>>> pieces;
        for (BuildingExplodable* building : buildings) {
            ASSERT_NE(building->ShatterObject.Get(), nullptr);
            auto& list = pieces.emplace_back();
            for (engine::Rigidbody* body : building->ShatterObject->GetComponentsInChildren<engine::Rigidbody>(true)) {
                list.emplace_back(body, body->GetTransform().Position());
            }
            ASSERT_FALSE(list.empty()) << building->Owner().Name();
        }

        auto* project = world.GetModule<engine::Composition>().ProjectContainer();
        ASSERT_NE(project, nullptr);
        IGameController& controller = project->Resolve<IGameController>();
        for (ExplosionBarrel* barrel : chosen) barrel->GetDamaged(100, nullptr);
        world.StepFrames(6 * 60, kFrame);
        EXPECT_FALSE(controller.IsCivilKilled()) << "a civilian stood within a building's barrel";

        // Down: the intact mesh is gone and three quarters of the building or more has fallen or
        // been thrown.
        for (std::size_t i = 0; i < buildings.size(); ++i) {
            BuildingExplodable* building = buildings[i];
            ASSERT_NE(building->BigRenderer.Get(), nullptr);
            EXPECT_FALSE(building->BigRenderer->Enabled()) << building->Owner().Name();
            int moved = 0;
            for (const auto& [body, start] : pieces[i]) {
                if (glm::length(body->GetTransform().Position() - start) > 0.5f) ++moved;
            }
            const int total = static_cast<int>(pieces[i].size());
            EXPECT_GE(moved * 4, total * 3) << building->Owner().Name() << ": " << moved << " of " << total
                                            << " pieces came down";
        }
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Entries().empty() ? "" : log.Entries().front().message);
    engine::PhysicsLayers::Reset();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedBuildingTest, ::testing::ValuesIn(LevelsWithBuildings()),
                         [](const ::testing::TestParamInfo<int>& param) { return "Level" + std::to_string(param.param + 1); });

}  // namespace
