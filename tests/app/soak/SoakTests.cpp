// A long unattended session: the bot plays 200 levels of the shipped content in one process,
// and resident memory from the twentieth level to the last grows by less than 5 %. A leak
// that costs a little every level, every scene reload or every bullet shows here long before
// a player would notice it. Not part of the normal run (label "soak"; scripts/soak.sh);
// LONGSHOT_SOAK_LEVELS plays fewer for a quick check.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameApp.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/platform/InputMapper.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"

// The address sanitizer keeps freed blocks in a quarantine of up to 256 MB by default, which
// fills at the pace the game frees memory: the fewer a level's allocations, the more levels
// it takes, and resident memory climbs until it is full whatever the game does. A small
// quarantine is full within the first levels, so that what grows after the twentieth is the
// game's own. (ASAN_OPTIONS, when set, still has the last word.)
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";
constexpr double kFrame = 1.0 / 60.0;

/// Resident memory of this process, bytes (0 where the system does not say).
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

int LevelsToPlay() {
    const char* text = std::getenv("LONGSHOT_SOAK_LEVELS");
    const int levels = text != nullptr ? std::atoi(text) : 200;
    return levels > 0 ? levels : 200;
}

TEST(Soak, TwoHundredLevelsKeepResidentMemoryFlatFromTheTwentiethOn) {
    if (ResidentBytes() == 0) GTEST_SKIP() << "this system does not report resident memory";
    const int levels = LevelsToPlay();
    constexpr int kBaselineLevel = 20;
    ASSERT_GT(levels, kBaselineLevel) << "LONGSHOT_SOAK_LEVELS must be above " << kBaselineLevel;

    engine::ScopedDataDirectory data;
    engine::Screen::SetSize(1280, 720);
    engine::Keyboard::Reset();
    std::vector<std::size_t> resident;  // after each level
    int won = 0;
    {
        app::GameContent content;
        engine::World world;
        content = app::GameApp::Start(world, kContent);
        engine::SceneManager& scenes = world.GetModule<engine::SceneManager>();
        engine::InputMapper mapper(world);
        app::Autoplay bot(world, mapper, levels, nullptr);
        std::size_t seen = 0;
        while (!bot.Finished()) {
            scenes.WaitUntilPrepared();
            mapper.Update(static_cast<float>(kFrame));
            bot.BeforeStep(kFrame * world.GetClock().TimeScale());
            world.Step(static_cast<float>(kFrame));
            if (bot.Results().size() != seen) {
                seen = bot.Results().size();
                resident.push_back(ResidentBytes());
                if (bot.Results().back().result == "win") ++won;
            }
        }
        world.UnloadAllScenes();
    }
    engine::Keyboard::Reset();
    engine::PhysicsLayers::Reset();

    ASSERT_EQ(static_cast<int>(resident.size()), levels);
    EXPECT_EQ(won, levels) << "the bot wins every level";
    const double baseline = static_cast<double>(resident[kBaselineLevel - 1]);
    const double last = static_cast<double>(resident.back());
    std::printf("resident memory: level 1 %.1f MB, level %d %.1f MB, level %d %.1f MB (%+.2f %%)\n", static_cast<double>(resident.front()) / 1e6,
                kBaselineLevel, baseline / 1e6, levels, last / 1e6, (last / baseline - 1.0) * 100.0);
    EXPECT_LT(last, baseline * 1.05) << "resident memory grew from " << baseline / 1e6 << " MB at level " << kBaselineLevel
                                     << " to " << last / 1e6 << " MB at level " << levels;
}

}  // namespace
