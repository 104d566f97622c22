// What the overlay reads of the shipped game: the level, its figures with their states, and
// the figure under the crosshair, in a headless run whose camera is turned onto one figure and then another.
#include "game/developer/DeveloperView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GameRun.h"
#include "app/developer/DeveloperTools.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/Camera.h"
#include "engine/storage/ScopedDataDirectory.h"

namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";

/// Turns the level's camera pivot until the camera looks at `target`'s position.
void Aim(engine::World& world, const std::string& target) {
    engine::SceneObject* aimAt = world.ActiveScene().Find(target);
    engine::SceneObject* pivot = world.ActiveScene().Find("Positions/Level 1/Pivot");
    ASSERT_NE(aimAt, nullptr);
    ASSERT_NE(pivot, nullptr);
    engine::Camera* camera = pivot->GetComponentInChildren<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    // The camera hangs a little off the pivot's origin: two turns bring it on.
    for (int i = 0; i < 3; ++i) {
        const engine::Vector3 d = glm::normalize(aimAt->GetTransform().Position() - camera->GetTransform().Position());
        pivot->GetTransform().SetEulerAngles({-glm::degrees(std::asin(d.y)), glm::degrees(std::atan2(d.x, d.z)), 0.0f});
    }
}

TEST(DeveloperViewTest, TheFigureUnderTheCrosshairIsTheOneAimedAtAndTheOthersAreNot) {
    engine::ScopedDataDirectory data;
    app::Options options;
    options.headless = true;
    options.developer = true;
    options.contentDir = kContent;
    options.dataDir = data.Path() / "data";
    options.frames = 2000;
    int status = -1;
    std::unique_ptr<app::GameRun> run = app::GameRun::Start(options, "longshot", {}, status);
    ASSERT_NE(run, nullptr) << "status " << status;
    const game::DeveloperView& view = run->Developer()->View();
    const auto aimed = [&view] {
        std::string names;
        for (const game::DeveloperAgent& agent : view.Agents()) {
            if (agent.underCrosshair) names += (names.empty() ? "" : ", ") + agent.name;
        }
        return names;
    };
    for (int i = 0; i < 600 && !run->LevelInView(); ++i) ASSERT_TRUE(run->Frame());
    ASSERT_TRUE(run->LevelInView());
    Aim(run->GetWorld(), "Levels/Level 1 - Village street/Agents/Enemy 2/Hips/Spine");
    for (int frame = 0; frame < 70; ++frame) ASSERT_TRUE(run->Frame());
    EXPECT_EQ(view.Level().name, "Level 1 - Village street");
    EXPECT_EQ(view.Level().enemyCount, 3);
    ASSERT_EQ(view.Agents().size(), 3u);
    EXPECT_EQ(aimed(), "Enemy 2");
    for (const game::DeveloperAgent& agent : view.Agents()) {
        EXPECT_EQ(agent.state, game::EAgentState::UnawareOfSniper) << agent.name << ": no shot was fired";
        EXPECT_EQ(agent.health, agent.startHealth);
        EXPECT_GT(agent.secondsInState, 1.0);
        EXPECT_TRUE(agent.destination.has_value()) << agent.name;
    }
    Aim(run->GetWorld(), "Levels/Level 1 - Village street/Agents/Enemy 3/Hips/Spine");
    ASSERT_TRUE(run->Frame());
    EXPECT_EQ(aimed(), "Enemy 3");
    Aim(run->GetWorld(), "Levels/Level 1 - Village street/Agents");  // between them, at the ground
    ASSERT_TRUE(run->Frame());
    EXPECT_EQ(aimed().find("Enemy"), std::string::npos) << aimed();
    EXPECT_EQ(run->Stop(), 0);
    run.reset();
    engine::PhysicsLayers::Reset();
}

}  // namespace
