// The shipped content under content/: the loading scene, and every one of the game scene's
// levels composed and started as the game starts it, checked for what the game needs of a
// level: its own firing position with the one camera in play, its ground with a navigation
// mesh under every agent and cover point, and nothing of any other level in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/content/EngineContent.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/RenderScene.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/PreparedScene.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/ui/Image.h"
#include "game/composition/GameTypes.h"
#include "game/core/IGameController.h"
#include "game/core/GameController.h"
#include "game/core/LevelsManager.h"
#include "game/gun/GunController.h"
#include "game/player/PlayerView.h"
#include "game/progression/SaveManager.h"
#include "game/ui/UINavigation.h"
#include "game/scenes/LoaderManager.h"
#include "ShippedGame.h"

namespace {

using namespace game;

const std::filesystem::path kContent = std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";
constexpr int kLevels = 10;
constexpr float kFrame = 1.0f / 60.0f;

nlohmann::json ReadSummary() {
    std::ifstream in(std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "../tools/levels/summary.json");
    return nlohmann::json::parse(in);
}

class ShippedContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1200, 900);
        RegisterGameTypes();
        content = std::make_shared<engine::ContentLibrary>(kContent);
        engine::EngineContent::LoadLayers(*content, "layers.json");
        manager.SetContent(content);
        manager.SetBuildList({{"Loading", "scenes/loading.json"}, {"Game", "scenes/game.json"}});
        projectTemplate = content->Load<engine::Template>("templates/project.json");
        world.GetModule<engine::Composition>().SetProjectTemplate(*projectTemplate);
    }
    void TearDown() override { engine::PhysicsLayers::Reset(); }

    engine::ScopedDataDirectory data;
    engine::LogCapture log;
    std::shared_ptr<engine::ContentLibrary> content;
    std::shared_ptr<engine::Template> projectTemplate;
    engine::World world;
    engine::SceneManager& manager = world.GetModule<engine::SceneManager>();
};

TEST_F(ShippedContentTest, LayerTableNamesWhatTheGameAsksFor) {
    const std::pair<const char*, int> expected[] = {{"Default", 0}, {"Building", 8}, {"ExplosionDetection", 9},
                                                   {"Player", 10}, {"EnemyBullet", 11}, {"Ragdoll", 12},
                                                   {"Debris", 13}};
    for (const auto& [name, index] : expected) EXPECT_EQ(engine::PhysicsLayers::IndexOf(name), index) << name;
}

TEST_F(ShippedContentTest, LoadingSceneShowsAnEmptyBarAndKeepsTheSavedProgress) {
    ASSERT_EQ(manager.BuildIndexOf("Loading"), 0);
    manager.LoadSceneNow(0);
    auto* loader = world.ActiveScene().FindFirst<LoaderManager>(true);
    ASSERT_NE(loader, nullptr);
    engine::SceneObject* bar = world.ActiveScene().Find("Canvas/FillBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetComponent<engine::Image>(), nullptr);
    EXPECT_EQ(bar->GetComponent<engine::Image>()->GetImageType(), engine::ImageType::Filled);
    ASSERT_NE(SaveManager::Current(), nullptr) << "saved progress is read in the first scene";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedContentTest, GameSceneHoldsTenDistinctLevelsEachWithItsOwnFiringPosition) {
    // As authored, before any level is chosen.
    engine::PreparedScene prepared = content->LoadScene("scenes/game.json");
    LevelsManager* levels = nullptr;
    for (const auto& root : prepared.roots) {
        if (!levels) levels = root->GetComponentInChildren<LevelsManager>(true);
    }
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->Levels().size(), static_cast<std::size_t>(kLevels));
    ASSERT_EQ(levels->PlayerPositions().size(), static_cast<std::size_t>(kLevels));
    std::set<engine::SceneObject*> distinctLevels, distinctPositions;
    for (int i = 0; i < kLevels; ++i) {
        engine::SceneObject* level = levels->Levels()[static_cast<std::size_t>(i)].Get();
        engine::SceneObject* position = levels->PlayerPositions()[static_cast<std::size_t>(i)].Get();
        ASSERT_NE(level, nullptr);
        ASSERT_NE(position, nullptr);
        EXPECT_FALSE(level->ActiveSelf()) << "levels wait inactive until chosen: " << level->Name();
        EXPECT_FALSE(position->ActiveSelf()) << "firing positions wait inactive until chosen: " << position->Name();
        distinctLevels.insert(level);
        distinctPositions.insert(position);
        EXPECT_NE(position->GetComponentInChildren<engine::Camera>(true), nullptr) << position->Name();
        EXPECT_NE(position->GetComponentInChildren<PlayerView>(true), nullptr) << position->Name();
        // Levels far enough apart that no level shows another behind it.
        for (int j = 0; j < i; ++j) {
            const engine::Vector3 d = position->GetTransform().Position() -
                                      levels->PlayerPositions()[static_cast<std::size_t>(j)]->GetTransform().Position();
            EXPECT_GT(std::sqrt(d.x * d.x + d.z * d.z), 300.0f) << i + 1 << " and " << j + 1;
        }
    }
    EXPECT_EQ(distinctLevels.size(), static_cast<std::size_t>(kLevels));
    EXPECT_EQ(distinctPositions.size(), static_cast<std::size_t>(kLevels));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedContentTest, LevelIndexBeyondTheLastLevelLoopsRoundWithItsFiringPosition) {
    manager.LoadSceneNow("Loading");
    SaveManager::Current()->SetCurrentLevel(23);  // the fourth level, on the third time round
    engine::Scene& scene = manager.LoadSceneNow("Game");
    auto* levels = scene.FindFirst<LevelsManager>(true);
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(levels->GetCamera(), nullptr);
    world.StepFrames(2, kFrame);
    ASSERT_NE(levels->PlayerPositions()[3].Get(), nullptr);
    ASSERT_NE(levels->Levels()[3].Get(), nullptr);
    EXPECT_TRUE(levels->PlayerPositions()[3]->ActiveSelf());
    EXPECT_TRUE(levels->Levels()[3]->ActiveSelf());
    int kept = 0;
    for (const auto& position : levels->PlayerPositions()) kept += position.Get() != nullptr ? 1 : 0;
    EXPECT_EQ(kept, 1) << "the other firing positions are gone";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

/// Every object of a prepared copy by path, with its components' types, depth first.
std::vector<std::string> Outline(const engine::PreparedScene& scene) {
    std::vector<std::string> lines;
    const auto walk = [&lines](const engine::SceneObject& object, const std::string& parent, const auto& self) -> void {
        std::string line = parent + "/" + object.Name() + (object.ActiveSelf() ? "" : " (inactive)");
        for (const auto& component : object.Components()) line += " " + component->Type().Name();
        lines.push_back(line);
        for (const auto& child : object.Children()) self(*child, parent + "/" + object.Name(), self);
    };
    for (const auto& root : scene.roots) walk(*root, "", walk);
    return lines;
}

TEST_F(ShippedContentTest, TheLoadingScreensCopyIsBuiltWithTheSavedLevelAloneAsAWholeCopyTrimmedWouldBe) {
    manager.LoadSceneNow("Loading");
    SaveManager::Current()->SetCurrentLevel(13);  // the fourth level, on the second time round
    const NextCopyPlan plan = GameController::PlanFirstCopy(world);
    EXPECT_EQ(plan.levelIndices, std::vector<int>{13});
    ASSERT_EQ(LoaderManager::GetCopyPlanner(), &GameController::PlanFirstCopy) << "the loading screen plans with it";

    engine::PreparedScene trimmed = content->LoadScene("scenes/game.json", {}, plan.leaveOut);
    plan.step(trimmed);
    EXPECT_EQ(trimmed.leftOut.size(), 2u * (kLevels - 1)) << "every other level and firing position";
    engine::PreparedScene whole = content->LoadScene("scenes/game.json");
    LevelsManager::KeepOnly(whole, {13});
    EXPECT_EQ(Outline(trimmed), Outline(whole)) << "the same objects as a whole copy with the other levels taken out";

    LevelsManager* levels = nullptr;
    for (const auto& root : trimmed.roots) {
        if (!levels) levels = root->GetComponentInChildren<LevelsManager>(true);
    }
    ASSERT_NE(levels, nullptr);
    for (int i = 0; i < kLevels; ++i) {
        const bool held = levels->Levels()[static_cast<std::size_t>(i)].Get() != nullptr;
        EXPECT_EQ(held, i == 3) << "level " << i + 1;
        EXPECT_EQ(levels->PlayerPositions()[static_cast<std::size_t>(i)].Get() != nullptr, i == 3) << "position " << i + 1;
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedContentTest, ASavedLevelChangedWhileTheGameSceneLoadsIsTheOneItsCopyHolds) {
    manager.LoadSceneNow("Loading");
    SaveManager::Current()->SetCurrentLevel(2);
    world.Step(kFrame);  // the loading screen's first frame starts the load, planned for level 3
    SaveManager::Current()->SetCurrentLevel(5);
    for (int i = 0; i < 50 && world.ActiveScene().Name() != "Game"; ++i) {
        manager.WaitUntilPrepared();
        world.Step(kFrame);
    }
    ASSERT_EQ(world.ActiveScene().Name(), "Game");
    auto* levels = world.ActiveScene().FindFirst<LevelsManager>(true);
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(levels->PlayerPositions()[5].Get(), nullptr) << "the level to play is in the copy";
    EXPECT_EQ(levels->PlayerPositions()[2].Get(), nullptr);
    EXPECT_NE(levels->GetCamera(), nullptr);
    world.Step(kFrame);
    ASSERT_NE(levels->Levels()[5].Get(), nullptr);
    EXPECT_TRUE(levels->Levels()[5]->ActiveSelf());
    EXPECT_EQ(world.GetModule<engine::Composition>().ProjectContainer()->Resolve<IGameController>().LevelIndex(), 5);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedContentTest, TheLoadingScreenShownAgainPlansItsCopyWithTheControllerOfTheRun) {
    manager.LoadSceneNow("Loading");
    SaveManager::Current()->SetCurrentLevel(4);
    for (int i = 0; i < 50 && world.ActiveScene().Name() != "Game"; ++i) {
        manager.WaitUntilPrepared();
        world.Step(kFrame);
    }
    ASSERT_EQ(world.ActiveScene().Name(), "Game");
    IGameController& controller = world.GetModule<engine::Composition>().ProjectContainer()->Resolve<IGameController>();
    ASSERT_TRUE(controller.PlayLevel(1));  // a won level played again: not the saved one
    const NextCopyPlan plan = GameController::PlanFirstCopy(world);
    EXPECT_TRUE(plan.Holds(1));
    EXPECT_TRUE(plan.Holds(4));
    EXPECT_TRUE(plan.Holds(5));
    EXPECT_FALSE(plan.Holds(2));
}

// One run per level, as a player would start the game with that level saved.
class ShippedLevelTest : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelTest, StartsAloneWithItsOwnCameraGroundAndNavigationMesh) {
    const int level = GetParam();
    engine::Screen::SetSize(1200, 900);
    engine::ScopedDataDirectory data;
    engine::LogCapture log;
    const shipped_game::ShippedGame shipped;
    const nlohmann::json summary = ReadSummary()["levels"][static_cast<std::size_t>(level)];
    {
        engine::World world;
        engine::Scene* started = shipped.StartLevel(world, level);
        ASSERT_NE(started, nullptr) << "the loading scene makes the save manager";
        engine::Scene& scene = *started;
        auto* levels = scene.FindFirst<LevelsManager>(true);
        ASSERT_NE(levels, nullptr);
        engine::SceneObject* position = levels->PlayerPositions()[static_cast<std::size_t>(level)].Get();
        ASSERT_NE(position, nullptr);
        engine::Camera* camera = levels->GetCamera();
        ASSERT_NE(camera, nullptr) << "the chosen firing position carries an active camera when the scene is composed";
        const float authoredY = camera->GetTransform().Position().y;

        world.StepFrames(3, kFrame);

        // Only the chosen level and its firing position are in play; the others are gone.
        for (int other = 0; other < kLevels; ++other) {
            engine::SceneObject* otherLevel = levels->Levels()[static_cast<std::size_t>(other)].Get();
            engine::SceneObject* otherPosition = levels->PlayerPositions()[static_cast<std::size_t>(other)].Get();
            if (other == level) {
                ASSERT_NE(otherLevel, nullptr);
                ASSERT_NE(otherPosition, nullptr);
                EXPECT_TRUE(otherLevel->ActiveInHierarchy());
                EXPECT_TRUE(otherPosition->ActiveInHierarchy());
            } else {
                EXPECT_EQ(otherLevel, nullptr) << "level " << other + 1;
                EXPECT_EQ(otherPosition, nullptr) << "firing position " << other + 1;
            }
        }
        EXPECT_NE(levels->GetPlayerView(), nullptr);
        const auto& cameras = world.GetModule<engine::RenderModule>().Cameras();
        ASSERT_EQ(cameras.size(), 1u) << "one camera draws the level";
        EXPECT_EQ(cameras.front(), camera);
        EXPECT_NEAR(camera->GetTransform().Position().y, authoredY + 2.2f, 1e-3f) << "lifted when the level starts";

        // The level's own sun and air are in force, not the renderer's defaults: one sun, above
        // the horizon, and ground facing up gets between 0.6 and 1 of its colour in every
        // channel (ambient from the sky plus the sun's share), so neither light grounds such
        // as snow or concrete blow out nor does the level turn murky.
        auto& render = world.GetModule<engine::RenderScene>();
        ASSERT_EQ(render.Lights().size(), 1u) << "one sun";
        ASSERT_NE(render.Lighting(), nullptr);
        engine::SceneObject* played = levels->Levels()[static_cast<std::size_t>(level)].Get();
        EXPECT_EQ(render.Sun()->Owner().Parent(), played) << "the sun is the level's";
        EXPECT_EQ(render.Lighting()->Owner().Parent(), played) << "the air is the level's";
        const engine::Vector3 down = render.Sun()->Direction();
        EXPECT_LT(down.y, -0.15f) << "the sun is above the horizon";
        const engine::Color& sun = render.Sun()->GetColor();
        const engine::Color& sky = render.Lighting()->ambientSkyColor;
        const float share = render.Sun()->Intensity() * -down.y;
        for (const auto& [channel, lit] : {std::pair{"red", sky.r + sun.r * share}, std::pair{"green", sky.g + sun.g * share},
                                           std::pair{"blue", sky.b + sun.b * share}}) {
            EXPECT_GE(lit, 0.6f) << channel;
            EXPECT_LE(lit, 1.0f) << channel;
        }

        // The level starts in play: no result window, nobody hurt.
        ASSERT_NE(UINavigation::Current(), nullptr);
        ASSERT_NE(UINavigation::Current()->defeatWindowObj.Get(), nullptr);
        EXPECT_FALSE(UINavigation::Current()->defeatWindowObj->ActiveInHierarchy()) << "the defeat window is closed";
        ASSERT_NE(UINavigation::Current()->victoryWindowObj.Get(), nullptr);
        EXPECT_FALSE(UINavigation::Current()->victoryWindowObj->ActiveInHierarchy()) << "the victory window is closed";

        // Only the level being played counts its enemies.
        auto* project = world.GetModule<engine::Composition>().ProjectContainer();
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->Resolve<IGameController>().EnemyCount().Value(), summary["enemies"].get<int>());

        // The rifle is ready: the first rifle's magazine (configs/rifle_1.json) is full.
        ASSERT_NE(GunController::Current(), nullptr);
        EXPECT_EQ(GunController::Current()->State().Value(), EGunState::Idle);
        EXPECT_EQ(GunController::Current()->Ammo(), 4);

        // The level's ground is on the navigation mesh, and so is every agent's spot and every
        // place an enemy runs to.
        auto& navigation = world.GetModule<engine::NavigationWorld>();
        ASSERT_TRUE(navigation.IsBuilt());
        // ... the mesh baked beside the scene, not one built at the level's start: the bake
        // matches the level as it stands, in this build as in the one that baked it.
        const auto* surface = played->GetComponent<engine::NavMeshSurface>();
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(surface->UsedBakedMesh()) << "scenes/navmesh is out of date: run longshot-bake-navmesh";
        engine::SceneObject* levelContent = levels->Levels()[static_cast<std::size_t>(level)].Get();
        int agents = 0;
        for (const char* group : {"Agents", "Cover points"}) {
            for (const auto& child : levelContent->Children()) {
                if (child->Name() != group) continue;
                for (const auto& spot : child->Children()) {
                    const engine::Vector3 p = spot->GetTransform().Position();
                    const auto onMesh = navigation.SamplePosition(p, 0.6f);
                    EXPECT_TRUE(onMesh.has_value()) << levelContent->Name() << "/" << group << "/" << spot->Name();
                    if (std::string(group) == "Agents") ++agents;
                }
            }
        }
        EXPECT_EQ(agents, summary["enemies"].get<int>() + summary["civilians"].get<int>());
        // The firing position looks over the level: the view at start points at the ground
        // in front, within the rifle's reach.
        const engine::Ray centre = camera->ViewportPointToRay({0.5f, 0.5f, 0.0f});
        ASSERT_LT(centre.direction.y, 0.0f) << "the start view looks down onto the level";
        const float distance = -camera->GetTransform().Position().y / centre.direction.y;
        EXPECT_GT(distance, 20.0f);
        EXPECT_LT(distance, 120.0f);

        // The body stands upright at the start, and the rifle in its hands keeps its place in
        // the view when the player looks round: it turns with the camera's pivot.
        PlayerView* body = levels->GetPlayerView();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->WeaponPlace(), nullptr);
        EXPECT_GT(body->GetTransform().Up().y, 0.999f) << "the body stands upright";
        engine::Transform& view = camera->GetTransform();
        const engine::Vector3 held = view.InverseTransformPoint(body->WeaponPlace()->Position());
        ASSERT_NE(view.Parent(), nullptr);
        engine::Transform& pivot = *view.Parent();
        pivot.SetEulerAngles(pivot.EulerAngles() + engine::Vector3{12.0f, 35.0f, 0.0f});
        world.StepFrames(1, kFrame);
        const engine::Vector3 heldAfter = view.InverseTransformPoint(body->WeaponPlace()->Position());
        EXPECT_NEAR(heldAfter.x, held.x, 1e-3f);
        EXPECT_NEAR(heldAfter.y, held.y, 1e-3f);
        EXPECT_NEAR(heldAfter.z, held.z, 1e-3f);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Entries().empty() ? "" : log.Entries().front().message);
    engine::PhysicsLayers::Reset();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, ::testing::Range(0, kLevels),
                         [](const ::testing::TestParamInfo<int>& param) { return "Level" + std::to_string(param.param + 1); });

}  // namespace

namespace {

const nlohmann::json* ChildNamed(const nlohmann::json& o, const std::string& name) {
    const auto children = o.find("children");
    if (children == o.end()) return nullptr;
    for (const auto& c : *children) {
        if (c.value("name", "") == name) return &c;
    }
    return nullptr;
}

glm::vec3 PositionOf(const nlohmann::json& o) {
    const auto p = o.value("position", std::vector<float>{0, 0, 0});
    return {p[0], p[1], p[2]};
}

}  // namespace

// The hills, mounds and heaps of a level's backdrop are scenery that shots pass through: one
// that lies nearer the firing position than the nearest enemy sits in the foreground, in the
// way of the view the player starts with, instead of behind the fight.
TEST(ShippedLevelViews, BackdropHillsLieBeyondTheNearestEnemy) {
    std::ifstream in(kContent / "scenes/game.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    const nlohmann::json *positions = nullptr, *levels = nullptr;
    for (const auto& o : scene.at("objects")) {
        if (o.value("name", "") == "Positions") positions = &o;
        if (o.value("name", "") == "Levels") levels = &o;
    }
    ASSERT_TRUE(positions && levels);
    ASSERT_EQ(levels->at("children").size(), static_cast<std::size_t>(kLevels));
    for (int n = 1; n <= kLevels; ++n) {
        const nlohmann::json& level = levels->at("children").at(n - 1);
        const nlohmann::json* fire = ChildNamed(*positions, "Level " + std::to_string(n));
        const nlohmann::json* agents = ChildNamed(level, "Agents");
        const nlohmann::json* backdrop = ChildNamed(level, "Backdrop");
        ASSERT_TRUE(fire && agents && backdrop) << level.value("name", "");
        const glm::vec3 origin = PositionOf(level);
        const glm::vec3 eye = PositionOf(*fire) + glm::vec3(0.0f, 2.2f, 0.0f);
        float nearestEnemy = 1e9f;
        for (const auto& a : agents->at("children")) {
            if (a.value("name", "").rfind("Enemy", 0) != 0) continue;
            nearestEnemy = std::min(nearestEnemy, glm::length(origin + PositionOf(a) - eye));
        }
        ASSERT_LT(nearestEnemy, 1e9f) << level.value("name", "");
        int hills = 0;
        for (const auto& b : backdrop->at("children")) {
            if (b.value("name", "").rfind("Hill", 0) != 0) continue;
            ++hills;
            EXPECT_GT(glm::length(origin + PositionOf(b) - eye), nearestEnemy)
                << level.value("name", "") << ": " << b.value("name", "") << " lies in the foreground";
        }
        EXPECT_GT(hills, 0) << level.value("name", "");
    }
}
