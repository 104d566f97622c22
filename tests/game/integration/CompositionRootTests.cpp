// The three dependency contexts composed from real content files: the application-wide one
// once per run, the level scene's and one per agent on every load.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/animation/Animator.h"
#include "engine/content/EngineContent.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/di/ObjectContext.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/composition/GameTypes.h"
#include "game/core/IGameController.h"
#include "game/core/LevelsManager.h"
#include "game/core/SoundConfig.h"
#include "game/gun/GunController.h"
#include "game/progression/IWeaponsManager.h"
#include "game/progression/SaveManager.h"
#include "support/ExpectLog.h"

namespace {

using namespace game;

// Loads small scenes from the test content and checks how their dependency contexts are built and
// nested. The fixture registers the game's types, fills the scene manager's build list and hands
// the project template to Composition, all of which has to happen before the first scene is
// loaded. Tests then load scenes by name and resolve objects from the project container or from an
// agent's own, comparing addresses to tell a shared object from a new one.
const std::filesystem::path kContent = std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "game/integration/content";

class CompositionRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The types are registered before any content is read, since templates and scenes name
        // their components and configs by type.
        RegisterGameTypes();
        content = std::make_shared<engine::ContentLibrary>(kContent);
        engine::EngineContent::LoadLayers(*content, "layers.json");
        manager.SetContent(content);
        manager.SetBuildList({{"Boot", "scenes/boot.json"},
                              {"Level", "scenes/level.json"},
                              {"NoGun", "scenes/no-gun.json"},
                              {"TwoLevelsManagers", "scenes/two-levels-managers.json"}});
        // The template is passed on by reference below; the fixture's own pointer keeps it alive
        // for the whole test.
        projectTemplate = content->Load<engine::Template>("templates/project.json");
        world.GetModule<engine::Composition>().SetProjectTemplate(*projectTemplate);
    }
    // The layer table is shared by the whole process and not owned by the world, so it is put back
    // for the tests that follow.
    void TearDown() override { engine::PhysicsLayers::Reset(); }

    engine::DiContainer& Project() {
        engine::DiContainer* project = world.GetModule<engine::Composition>().ProjectContainer();
        // An ASSERT returns void from its function, which a helper with a result cannot do, so
        // this one has to be an EXPECT.
        EXPECT_NE(project, nullptr);
        return *project;
    }

    // Declared before the world, so it is set up first and removed last, and the world's whole
    // life falls between the two.
    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::ContentLibrary> content;
    std::shared_ptr<engine::Template> projectTemplate;
    engine::World world;
    // This is bound from the world while the fixture is being built, so it has to stay below it.
    engine::SceneManager& manager = world.GetModule<engine::SceneManager>();
};

TEST_F(CompositionRootTest, ApplicationContextIsComposedOnceAndScenesOnEveryLoad) {
    manager.LoadSceneNow("Boot");
    ASSERT_NE(SaveManager::Current(), nullptr);
    SaveManager::Current()->SetCurrentLevel(3);  // before the application-wide objects exist

    manager.LoadSceneNow("Level");
    auto& gameController = Project().Resolve<IGameController>();
    auto& weapons = Project().Resolve<IWeaponsManager>();
    EXPECT_EQ(gameController.LevelIndex(), 3) << "taken from saved progress when the controller was made";
    EXPECT_EQ(weapons.SelectedWeapon().Value(), EWeapon::SniperRifle_1) << "selected by its own start-up";

    // The scene's initializables ran after the application-wide ones: the gun could read the
    // selected rifle, and its instant reload ends after about one frame.
    GunController* firstGun = GunController::Current();
    ASSERT_NE(firstGun, nullptr);
    world.StepFrames(3, 0.02f);
    EXPECT_EQ(firstGun->State().Value(), EGunState::Idle);
    EXPECT_EQ(firstGun->Ammo(), 5);

    // Level selection: index 3 of two levels chooses the second.
    auto* levels = world.ActiveScene().FindFirst<LevelsManager>(true);
    ASSERT_NE(levels, nullptr);
    EXPECT_TRUE(world.ActiveScene().Find("Content/Level 2")->ActiveSelf());
    EXPECT_FALSE(world.ActiveScene().Find("Content/Level 1")->ActiveSelf());

    // Each agent has a context of its own that sees outwards.
    auto contexts = world.ActiveScene().FindAll<engine::ObjectContext>(true);
    // An ASSERT on the count also keeps the loop below from passing on an empty list.
    ASSERT_EQ(contexts.size(), 4u);
    for (engine::ObjectContext* context : contexts) {
        ASSERT_NE(context->Container(), nullptr);
        // Each agent must get the Animator of its own object; contexts that shared a binding would
        // all return the same one.
        EXPECT_EQ(&context->Container()->Resolve<engine::Animator>(), context->Owner().GetComponent<engine::Animator>());
        EXPECT_EQ(&context->Container()->Resolve<LevelsManager>(), levels) << "scene bindings reach the agents";
        EXPECT_EQ(&context->Container()->Resolve<IGameController>(), &gameController);
    }
    EXPECT_EQ(Project().TryResolve<LevelsManager>(), nullptr) << "never from the inside out";

    // A second load: the same application-wide objects, whose start-up does not run again,
    // and a new scene context with a new gun.
    weapons.SelectWeapon(EWeapon::SniperRifle_2);
    manager.LoadSceneNow("Level");
    EXPECT_EQ(&Project().Resolve<IGameController>(), &gameController);
    EXPECT_EQ(weapons.SelectedWeapon().Value(), EWeapon::SniperRifle_2) << "the weapon owner was not initialised again";
    ASSERT_NE(GunController::Current(), nullptr);
    EXPECT_NE(GunController::Current(), firstGun);
    world.StepFrames(3, 0.02f);
    // The magazine tells the rifles apart: 5 for the first, 4 for the second.
    EXPECT_EQ(GunController::Current()->Ammo(), 4) << "the new gun reloads with the selected rifle";
}

TEST_F(CompositionRootTest, CompositionErrorsNameTheMissingOrDoubledType) {
    manager.LoadSceneNow("Boot");
    struct Case {
        const char* scene;
        const char* type;
    } cases[] = {{"NoGun", "GunController"}, {"TwoLevelsManagers", "LevelsManager"}};
    for (const Case& c : cases) {
        // The expectation has to exist before the load, so that the error is logged while it is
        // watching; it ends with each pass of the loop.
        testsupport::ExpectLogLine logged(engine::LogLevel::Error,
                                          "scene '" + std::string(c.scene) + "' could not be composed", 1);
        try {
            manager.LoadSceneNow(c.scene);
            // Reached only if the load did not throw. It records the failure and goes on, so the
            // other scene is still tried.
            ADD_FAILURE() << c.scene << " composed";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.type), std::string::npos) << error.what();
        }
        // The scene that was active before is gone as well: a failed load does not fall back to
        // it.
        EXPECT_FALSE(world.HasActiveScene()) << "nothing half-built is left";
    }
    manager.LoadSceneNow("Level");
    EXPECT_NE(GunController::Current(), nullptr) << "a good scene still loads afterwards";
}

TEST_F(CompositionRootTest, ASoundAuthoredWithoutAVolumeScaleHasScaleOne) {
    // configs/sounds.json gives Shot1 a clip and nothing else.
    auto sounds = content->Load<SoundConfig>("configs/sounds.json");
    // This has to stop the test when the entry is absent, because at() below would throw.
    ASSERT_EQ(sounds->Sounds.count(ESound::Shot1), 1u);
    EXPECT_EQ(sounds->Sounds.at(ESound::Shot1).VolumeScale, 1.0f);
    // The clip shows that the entry was really read, so the scale of 1 is the default of a loaded
    // sound.
    EXPECT_NE(sounds->Sounds.at(ESound::Shot1).Clip, nullptr);
}

}  // namespace
