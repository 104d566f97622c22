// The bot plays the shipped levels in-process through touch input, as `--autoplay` does.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Autoplay.h"
#include "app/GameApp.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/platform/InputMapper.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/core/IGameController.h"
#include "game/progression/SaveManager.h"

namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";
constexpr double kFrame = 1.0 / 60.0;

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(1280, 720);
        // The keyboard is static state shared by the tests in this process, so it is reset before
        // and after each one.
        engine::Keyboard::Reset();
        content = app::GameApp::Start(world, kContent);
    }
    void TearDown() override {
        engine::Keyboard::Reset();
        engine::PhysicsLayers::Reset();
    }
    /// Runs frames with the bot at the controls until it is done or `maxFrames` have run.
    void Play(app::Autoplay& bot, int maxFrames) {
        // The frame limit keeps a stuck bot from hanging the run. Play returns the same way in
        // both cases, so the caller must check Finished().
        for (int i = 0; i < maxFrames && !bot.Finished(); ++i) {
            // The wait sits inside one iteration, so slow scene preparation uses up no extra
            // frames of the limit.
            scenes.WaitUntilPrepared();
            mapper.Update(static_cast<float>(kFrame));
            // The bot acts before the step that consumes its input. It is given scaled time: at
            // scale 0.5 a frame counts as 1/120 s, and at 0 as nothing, while Step gets the full
            // 1/60 s.
            bot.BeforeStep(kFrame * world.GetClock().TimeScale());
            world.Step(static_cast<float>(kFrame));
        }
    }

    // Member order matters: `data` is built before `world` and destroyed after it, so the world
    // lives wholly inside the scoped directory. `scenes` and `mapper` refer to `world` and must
    // come after it.
    engine::ScopedDataDirectory data;
    app::GameContent content;
    engine::World world;
    engine::SceneManager& scenes = world.GetModule<engine::SceneManager>();
    engine::InputMapper mapper{world};
};

TEST_F(AutoplayTest, WinsTheFirstTwoLevelsByTouchAndMovesOnAsAPlayerWould) {
    app::Autoplay bot(world, mapper, 2, nullptr);
    Play(bot, 60 * 60 * 3);  // three minutes of game time at most
    ASSERT_TRUE(bot.Finished());
    // Fatal on purpose, since the checks below index the first two results.
    ASSERT_EQ(bot.Results().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const app::Autoplay::LevelResult& level = bot.Results()[i];
        EXPECT_EQ(level.levelIndex, static_cast<int>(i)) << "levels are played in order from the saved progress";
        EXPECT_EQ(level.result, "win") << "the second level has a civilian the bot must spare";
        EXPECT_GE(level.shots, 3) << "every enemy was shot down";
        EXPECT_LE(level.hits, level.shots);
        EXPECT_GT(level.gameSeconds, 2.0) << "a win comes two seconds after the last enemy falls";
    }
    ASSERT_NE(game::SaveManager::Current(), nullptr);
    // Levels count from 0, so winning levels 0 and 1 leaves 2 as the next to play.
    EXPECT_EQ(game::SaveManager::Current()->GetSaveData().currentLevel, 2) << "both wins were saved";
    EXPECT_GT(bot.Results()[1].coinsAfter, bot.Results()[0].coinsAfter) << "each win paid coins";
}

}  // namespace
