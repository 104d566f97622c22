/*
 * Checks how the level selector turns the run's level index into one authored level with its
 * firing position and camera. The index wraps by the number of authored levels, so it may grow
 * without limit. The same choice is tested on three kinds of input: a live scene composed with a
 * stub controller and stepped, a detached prepared scene trimmed by KeepOnly, and a JSON outline
 * from which the paths to leave out are worked out before building. Live tests call Build, adjust
 * the fixture and then call Run. Lists that cannot be matched up select nothing in a live scene
 * and leave the other two inputs whole.
 */
#include "game/core/LevelsManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/SceneContext.h"
#include "engine/render/Camera.h"
#include "engine/scene/PreparedScene.h"
#include "engine/scene/SceneOutline.h"
#include "support/ExpectLog.h"

namespace {

// A level scene with `count` levels: each firing position holds a camera rig at height 1,
// each level's content starts inactive. The firing positions are active unless a test says.
struct LevelScene {
    void Build(int count, bool positionsActive = true) {
        world.GetModule<engine::Composition>();  // composes scenes that hold a SceneContext
        scene = &world.CreateScene("Level");
        engine::SceneObject& context = scene->CreateObject("Context");
        context.AddComponent<engine::SceneContext>();
        // The lambda captures this and binds the address of the stub, so the fixture must stay
        // where it was built. Because the stub is shared and not copied, a test can change
        // levelIndex even after Run and the selector sees it.
        context.AddComponent<gametest::TestInstaller>().install = [this](engine::DiContainer& c) {
            c.Bind<game::IGameController>().FromInstance(&gameController);
        };
        engine::SceneObject& manager = scene->CreateObject("Levels");
        levels = &manager.AddComponent<game::LevelsManager>();
        std::vector<nlohmann::json> positionPaths;
        std::vector<nlohmann::json> levelPaths;
        for (int i = 0; i < count; ++i) {
            engine::SceneObject& position = scene->CreateObject("Position" + std::to_string(i));
            position.SetActive(positionsActive);
            engine::SceneObject& rig = position.CreateChild("Rig").CreateChild("Camera");
            // The camera's x is its level number, and height 1 gives the rise on the first frame a
            // known start.
            rig.GetTransform().SetLocalPosition(engine::Vector3(static_cast<float>(i), 1.0f, 0.0f));
            cameras.push_back(&rig.AddComponent<engine::Camera>());
            engine::SceneObject& content = scene->CreateObject("Level" + std::to_string(i));
            // Starting inactive makes the active state meaningful later: content found active
            // after Run was switched on by the selector.
            content.SetActive(false);
            contents.push_back(&content);
            positions.push_back(&position);
            // The strings used as keys here must match the entries put in the path lists below,
            // since the setter finds the objects by them.
            fields.objects["Position" + std::to_string(i)] = &position;
            fields.objects["Level" + std::to_string(i)] = &content;
            positionPaths.emplace_back("Position" + std::to_string(i));
            levelPaths.emplace_back("Level" + std::to_string(i));
        }
        // Both lists are filled while the scene is still asleep, so the selector has them complete
        // when Run wakes it.
        fields.Set(*levels, "_playerPositions", positionPaths);
        fields.Set(*levels, "_levels", levelPaths);
    }

    // Wakes the scene and steps one frame, by the end of which the level is chosen. Changes to the
    // starting state, such as the index or which objects are active, belong between Build and this
    // call.
    void Run() {
        world.AwakeScene(*scene);
        world.Step(0.02f);
    }

    // Declared before the world and so destroyed after it: the binding made in Build points at
    // this stub for as long as the scene lives.
    gametest::StubGameController gameController;
    gametest::FieldSetter fields;
    engine::World world;
    engine::Scene* scene = nullptr;
    game::LevelsManager* levels = nullptr;
    // These three run in parallel, one entry per level in authored order, and only point at
    // objects the scene owns.
    std::vector<engine::Camera*> cameras;
    std::vector<engine::SceneObject*> contents;
    std::vector<engine::SceneObject*> positions;
};

TEST(LevelsManager, TheLevelIndexWrapsOntoTheAuthoredLevels) {
    struct Case {
        int levelIndex;
        int chosen;
    };
    // 9 and 10 stand on either side of the wrap for ten levels: 9 stays 9 and 10 becomes 0. 23
    // lies in the third loop and leaves 3.
    for (const Case c : {Case{0, 0}, Case{9, 9}, Case{10, 0}, Case{23, 3}}) {
        SCOPED_TRACE("level index " + std::to_string(c.levelIndex));
        LevelScene fixture;
        fixture.gameController.levelIndex = c.levelIndex;
        fixture.Build(10, /*positionsActive=*/false);
        // The chosen position must be active for its camera to be found.
        fixture.positions[static_cast<std::size_t>(c.chosen)]->SetActive(true);
        fixture.Run();
        EXPECT_EQ(fixture.levels->GetCamera(), fixture.cameras[static_cast<std::size_t>(c.chosen)]);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(fixture.contents[static_cast<std::size_t>(i)]->ActiveSelf(), i == c.chosen) << "level " << i;
        }
    }
}

TEST(LevelsManager, OnlyTheChosenCameraRisesByTwoPointTwoOnTheFirstFrame) {
    LevelScene s;
    s.gameController.levelIndex = 1;
    s.Build(3);
    s.Run();
    // The rig was placed at height 1, so a rise of 2.2 gives 3.2, while the two cameras not chosen
    // stay at 1.
    EXPECT_NEAR(s.cameras[1]->GetTransform().Position().y, 3.2f, 1e-5f);
    EXPECT_NEAR(s.cameras[0]->GetTransform().Position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(s.cameras[2]->GetTransform().Position().y, 1.0f, 1e-5f);
    // A rise applied on every frame would bring the camera to 5.4 here.
    s.world.Step(0.02f);
    EXPECT_NEAR(s.cameras[1]->GetTransform().Position().y, 3.2f, 1e-5f) << "moved again after the first frame";
}

TEST(LevelsManager, TheFirstFrameActivatesTheChosenPositionAndLevel) {
    LevelScene s;
    s.gameController.levelIndex = 2;
    s.Build(3, /*positionsActive=*/false);
    s.Run();
    EXPECT_TRUE(s.positions[2]->ActiveSelf());
    EXPECT_TRUE(s.contents[2]->ActiveSelf());
    EXPECT_FALSE(s.positions[0]->ActiveSelf());
    EXPECT_FALSE(s.contents[0]->ActiveSelf());
}

TEST(LevelsManager, AnInactiveCameraIsNotFound) {
    LevelScene s;
    s.Build(2);
    // The position itself stays active and only the camera's own object is switched off, so an
    // active position alone is not enough.
    s.cameras[0]->Owner().SetActive(false);
    s.Run();
    EXPECT_EQ(s.levels->GetCamera(), nullptr);
}

TEST(LevelsManager, TheCameraFollowsTheIndexOnEveryRead) {
    LevelScene s;
    s.Build(2);
    s.Run();
    EXPECT_EQ(s.levels->GetCamera(), s.cameras[0]);
    // Both positions are active from Build, so the second camera can be found without another
    // frame. A camera remembered from the first frame would fail the next check.
    s.gameController.levelIndex = 1;  // a victory advanced the run
    EXPECT_EQ(s.levels->GetCamera(), s.cameras[1]);
}

TEST(LevelsManager, MisauthoredListsSelectNothing) {
    LevelScene s;
    s.Build(0);
    // Made before Run because the error is logged while the scene starts. Two empty lists agree in
    // length, yet they still count as an authoring error.
    testsupport::ExpectLogLine authoringError(engine::LogLevel::Error,
                                              "needs at least one level and a player position for each level", 1);
    s.Run();
    EXPECT_EQ(s.levels->GetCamera(), nullptr);
}

// A prepared (detached, never run) game scene: one root holding the level selector, ten
// firing positions and ten levels, as the scene file lays them out.
struct PreparedLevels {
    explicit PreparedLevels(int count) {
        scene.name = "Game";
        scene.roots.push_back(std::make_unique<engine::SceneObject>("Game"));
        engine::SceneObject& root = *scene.roots.back();
        levels = &root.AddComponent<game::LevelsManager>();
        std::vector<nlohmann::json> positionPaths;
        std::vector<nlohmann::json> levelPaths;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            engine::SceneObject& position = root.CreateChild("Position" + n);
            position.CreateChild("Rig").AddComponent<engine::Camera>();
            engine::SceneObject& content = root.CreateChild("Level" + n);
            fields.objects["Position" + n] = &position;
            fields.objects["Level" + n] = &content;
            positionPaths.emplace_back("Position" + n);
            levelPaths.emplace_back("Level" + n);
        }
        fields.Set(*levels, "_playerPositions", positionPaths);
        fields.Set(*levels, "_levels", levelPaths);
    }
    // Lists the levels still present, in ascending order. A removed object leaves an empty
    // reference at its old place, so the place in the list is still the authored level number.
    std::vector<int> Kept() const {
        std::vector<int> kept;
        for (std::size_t i = 0; i < levels->Levels().size(); ++i) {
            const bool level = levels->Levels()[i].Get() != nullptr;
            EXPECT_EQ(level, levels->PlayerPositions()[i].Get() != nullptr) << "level " << i << " and its position go together";
            if (level) kept.push_back(static_cast<int>(i));
        }
        return kept;
    }

    gametest::FieldSetter fields;
    engine::PreparedScene scene;
    game::LevelsManager* levels = nullptr;
};

TEST(LevelsManager, APreparedCopyKeepsOnlyTheLevelsAskedForWrappedAndItsListsKeepTheirLength) {
    struct Case {
        std::vector<int> asked;
        std::vector<int> kept;
    };
    // Indices wrap before they are kept: 23, 2 and 24 become 3, 2 and 4, which Kept reports as 2,
    // 3, 4.
    for (const Case& c : {Case{{3, 4}, {3, 4}}, Case{{9, 10}, {0, 9}}, Case{{23, 2, 24}, {2, 3, 4}}, Case{{0}, {0}}}) {
        SCOPED_TRACE("asked for " + std::to_string(c.asked.front()) + " and more");
        PreparedLevels fixture(10);
        game::LevelsManager::KeepOnly(fixture.scene, c.asked);
        EXPECT_EQ(fixture.Kept(), c.kept);
        // The length is what the index wraps by. With the lists cut to three entries, index 23
        // would select entry 2 instead of level 3.
        EXPECT_EQ(fixture.levels->Levels().size(), 10u);
        EXPECT_EQ(fixture.levels->PlayerPositions().size(), 10u);
        // Each kept level leaves two children, its content and its position, so three kept levels
        // give six. The selector sits on the root itself and is not counted.
        EXPECT_EQ(fixture.scene.roots.front()->Children().size(), 2 * c.kept.size()) << "the others are gone from the tree";
    }
}

TEST(LevelsManager, APreparedCopyWithMisauthoredListsOrNoSelectorIsLeftWhole) {
    PreparedLevels fewerPositions(3);
    // Three levels with a single position do not match, so all six children must remain, even
    // those of levels nobody asked for.
    fewerPositions.fields.Set(*fewerPositions.levels, "_playerPositions", std::vector<nlohmann::json>{"Position0"});
    game::LevelsManager::KeepOnly(fewerPositions.scene, {0});
    EXPECT_EQ(fewerPositions.scene.roots.front()->Children().size(), 6u);

    engine::PreparedScene none;
    none.roots.push_back(std::make_unique<engine::SceneObject>("Menu"));
    none.roots.back()->CreateChild("Title");
    game::LevelsManager::KeepOnly(none, {0});
    EXPECT_EQ(none.roots.front()->Children().size(), 1u);
}

}  // namespace

namespace {

// The selector as the game scene's file authors it, seen through the file's outline: ten
// levels and their firing positions named by path.
nlohmann::json OutlinedLevels(int levels, int positions) {
    nlohmann::json levelPaths = nlohmann::json::array();
    nlohmann::json positionPaths = nlohmann::json::array();
    for (int i = 0; i < levels; ++i) levelPaths.push_back("Levels/Level" + std::to_string(i));
    for (int i = 0; i < positions; ++i) positionPaths.push_back("Positions/Position" + std::to_string(i));
    nlohmann::json fields = nlohmann::json::object();
    fields["_playerPositions"] = positionPaths;
    fields["_levels"] = levelPaths;
    nlohmann::json selector = nlohmann::json::object();
    selector["type"] = "LevelsManager";
    selector["fields"] = fields;
    nlohmann::json holder = nlohmann::json::object();
    holder["name"] = "Selector";
    holder["components"] = nlohmann::json::array({selector});
    nlohmann::json selection = nlohmann::json::object();
    selection["name"] = "Level selection";
    selection["children"] = nlohmann::json::array({holder});
    // This root has neither components nor children and comes first, so the search must pass over
    // it and then go down a level to reach the selector.
    nlohmann::json context = nlohmann::json::object();
    context["name"] = "Context";
    return nlohmann::json::array({context, selection});
}

TEST(LevelsManager, ACopyHoldingSomeLevelsLeavesOutEveryOtherLevelAndPositionBeforeItIsBuilt) {
    struct Case {
        std::vector<int> asked;
        std::vector<int> kept;
    };
    const nlohmann::json objects = OutlinedLevels(10, 10);
    const engine::SceneOutline outline(objects);
    for (const Case& c : {Case{{3, 4}, {3, 4}}, Case{{9, 10}, {0, 9}}, Case{{23, 2, 24}, {2, 3, 4}}, Case{{0}, {0}}}) {
        SCOPED_TRACE("asked for " + std::to_string(c.asked.front()) + " and more");
        // The comparison is sensitive to order: all levels first, then all positions, each
        // ascending. Asking for 9 and 10 keeps levels 9 and 0, which leaves eight paths of each
        // kind.
        std::vector<std::string> expected;
        for (const char* list : {"Levels/Level", "Positions/Position"}) {
            for (int i = 0; i < 10; ++i) {
                if (std::find(c.kept.begin(), c.kept.end(), i) == c.kept.end()) expected.push_back(list + std::to_string(i));
            }
        }
        EXPECT_EQ(game::LevelsManager::PathsLeftOutFor(outline, c.asked), expected);
        const game::NextCopyPlan plan = game::LevelsManager::PlanCopyHolding(c.asked);
        ASSERT_TRUE(plan.leaveOut);
        ASSERT_TRUE(plan.step) << "and what the outline cannot name is taken out once built";
        EXPECT_EQ(plan.leaveOut(outline), expected);
        // The plan carries the indices as they were asked for, neither wrapped nor sorted: 23
        // stays 23 here although the paths are worked out for level 3.
        EXPECT_EQ(plan.levelIndices, c.asked);
    }
}

TEST(LevelsManager, AnOutlineWithoutASelectorOrWithMisauthoredListsLeavesNothingOut) {
    // Too few positions is an error and nothing is left out, whereas surplus positions, tested at
    // the end, are accepted.
    const nlohmann::json fewerPositions = OutlinedLevels(3, 1);
    EXPECT_TRUE(game::LevelsManager::PathsLeftOutFor(engine::SceneOutline(fewerPositions), {0}).empty());
    // With no levels there is no count to wrap the index by, so the three positions stay.
    const nlohmann::json noLevels = OutlinedLevels(0, 3);
    EXPECT_TRUE(game::LevelsManager::PathsLeftOutFor(engine::SceneOutline(noLevels), {0}).empty());
    nlohmann::json title = nlohmann::json::object();
    title["name"] = "Title";
    nlohmann::json menuRoot = nlohmann::json::object();
    menuRoot["name"] = "Menu";
    menuRoot["children"] = nlohmann::json::array({title});
    const nlohmann::json menu = nlohmann::json::array({menuRoot});
    EXPECT_TRUE(game::LevelsManager::PathsLeftOutFor(engine::SceneOutline(menu), {0}).empty());
    // More positions than levels: the extra ones can never be chosen, so they go too.
    const nlohmann::json extraPosition = OutlinedLevels(2, 3);
    EXPECT_EQ(game::LevelsManager::PathsLeftOutFor(engine::SceneOutline(extraPosition), {0}),
              (std::vector<std::string>{"Levels/Level1", "Positions/Position1", "Positions/Position2"}));
}

}  // namespace
