// The player's settings in the key-value store: defaults, the bounds and steps, a damaged value
// read as the default with one warning, and the render quality reaching the renderer unless the
// command line chose the run's.
#include "game/ui/GameSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reactive/SubscriptionBag.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/ScopedDataDirectory.h"

namespace {

using game::ESetting;
using game::GameSettings;

/// A renderer that draws nothing and keeps the render scales it was given.
class ScaleRecordingRenderer final : public engine::IRenderer {
public:
    void Render(engine::Camera&, engine::RenderTarget*) override {}
    void SetRenderScale(engine::RenderScale scale) override {
        _scale = scale;
        given.push_back(scale);
    }
    engine::RenderScale GetRenderScale() const override { return _scale; }
    // Tells "never called" from "called with Fixed(1)", which the current scale alone cannot,
    // since it starts at that value.
    std::vector<engine::RenderScale> given;

private:
    engine::RenderScale _scale = engine::RenderScale::Fixed(1.0f);
};

// The settings live in the process-wide default store, not in the world, so the fixture resets
// that store on both sides of a test to keep values from leaking into the next one. The world
// carries only the renderer that the settings are applied to.
class GameSettingsTest : public ::testing::Test {
protected:
    GameSettingsTest() {
        // Runs after the members are built, so the scoped data directory is already in place when
        // the store starts afresh.
        engine::KeyValueStore::ResetDefault();
        world.GetModule<engine::RenderModule>().SetRenderer(renderer);
    }
    ~GameSettingsTest() override {
        // The destructor body runs before any member is destroyed, so the renderer is detached
        // while the world still exists and the store is reset while the data directory does.
        world.GetModule<engine::RenderModule>().SetRenderer(nullptr);
        engine::KeyValueStore::ResetDefault();
    }
    engine::KeyValueStore& Store() { return engine::KeyValueStore::Default(); }

    engine::ScopedDataDirectory data;
    engine::World world;
    std::shared_ptr<ScaleRecordingRenderer> renderer = std::make_shared<ScaleRecordingRenderer>();
};

TEST_F(GameSettingsTest, AFreshStoreGivesTheDefaults) {
    EXPECT_TRUE(GameSettings::IsOn(ESetting::Sound));
    EXPECT_TRUE(GameSettings::IsOn(ESetting::Vibration));
    EXPECT_FALSE(GameSettings::IsOn(ESetting::InvertLook));
    EXPECT_FALSE(GameSettings::IsOn(ESetting::LeftHanded));
    EXPECT_EQ(GameSettings::Sensitivity(ESetting::LookSensitivity), 1.0f);
    EXPECT_EQ(GameSettings::Sensitivity(ESetting::AimSensitivity), 1.0f);
    EXPECT_TRUE(GameSettings::RenderQuality().automatic);
    // A missing key is simply answered with the default; only a damaged one is written back, as
    // the damaged-value test shows.
    EXPECT_TRUE(Store().Keys().empty()) << "reading writes nothing";
}

TEST_F(GameSettingsTest, SensitivitiesKeepToTheirStepAndRange) {
    struct Row {
        // Values land on steps of 0.1 between 0.2 and 3.0: 1.34 goes down to 1.3, 2.96 up to 3.0,
        // and the halfway 0.25 up to 0.3. Zero and -4 end at the lower bound, 9 at the upper.
        float asked, stored;
    } rows[] = {{1.34f, 1.3f}, {0.0f, 0.2f}, {-4.0f, 0.2f}, {9.0f, 3.0f}, {2.96f, 3.0f}, {0.25f, 0.3f}};
    for (const Row& row : rows) {
        GameSettings::SetSensitivity(ESetting::AimSensitivity, row.asked, world);
        // Near rather than equal, because most tenths have no exact float form.
        EXPECT_NEAR(GameSettings::Sensitivity(ESetting::AimSensitivity), row.stored, 1e-5f) << "asked " << row.asked;
        EXPECT_EQ(GameSettings::Sensitivity(ESetting::LookSensitivity), 1.0f) << "the other one is its own";
    }
}

TEST_F(GameSettingsTest, ADamagedValueReadsAsTheDefaultWithOneWarningAndIsRepaired) {
    Store().SetString("lookSensitivity", "fast");
    // A number of the right type but above the 3.0 limit. Read from the store it counts as damaged
    // and gives the default 1, whereas SetSensitivity brings a too large request down to 3.
    Store().SetFloat("aimSensitivity", 40.0f);
    // Switches are stored as integers, and 5 is neither 0 nor 1, so it is not taken as "on".
    Store().SetInt("leftHanded", 5);
    Store().SetString("invertLook", "yes");
    Store().SetString("renderQuality", "ultra\x1b[2J");
    Store().SetInt("soundOn", 7);
    // Capturing starts after the bad values are written, so the count below covers the reads
    // alone.
    engine::LogCapture log;
    // Three rounds over six keys make 18 reads but only 6 warnings: the first read of a key
    // replaces its value, and later reads find a good one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GameSettings::Sensitivity(ESetting::LookSensitivity), 1.0f);
        EXPECT_EQ(GameSettings::Sensitivity(ESetting::AimSensitivity), 1.0f);
        EXPECT_FALSE(GameSettings::IsOn(ESetting::LeftHanded));
        EXPECT_FALSE(GameSettings::IsOn(ESetting::InvertLook));
        EXPECT_TRUE(GameSettings::RenderQuality().automatic);
        EXPECT_TRUE(GameSettings::IsOn(ESetting::Sound)) << "a damaged value never silences the game";
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 6) << "one for each damaged key, however often it is read";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'lookSensitivity' held 'fast'"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'aimSensitivity' held 40"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\\x1b")) << "control bytes shown as escapes";
    // The fallback of -1 separates a repaired key from an erased one: an absent key would give -1,
    // not 0.
    EXPECT_EQ(Store().GetInt("leftHanded", -1), 0) << "the default stored in its place";
    EXPECT_EQ(Store().GetString("renderQuality"), "auto");
}

TEST_F(GameSettingsTest, TheRenderQualityReachesTheRendererAtOnce) {
    // No ApplyAll follows, so the setter itself must both store the choice and hand it to the
    // renderer.
    GameSettings::SetRenderQuality(engine::RenderScale::Fixed(0.7f), world);
    ASSERT_FALSE(renderer->given.empty());
    EXPECT_EQ(renderer->GetRenderScale(), engine::RenderScale::Fixed(0.7f));
    GameSettings::SetRenderQuality(engine::RenderScale::Automatic(), world);
    EXPECT_TRUE(renderer->GetRenderScale().automatic);
    EXPECT_EQ(Store().GetString("renderQuality"), "auto");

    // Headless frame times say nothing of a screen: automatic is drawn at 1 there.
    GameSettings::SetFixedFrameTimes(world, true);
    // The stored choice is still "auto" from the step above; with fixed frame times set for this
    // world, applying it hands over Fixed(1) in place of automatic.
    GameSettings::ApplyAll(world);
    EXPECT_EQ(renderer->GetRenderScale(), engine::RenderScale::Fixed(1.0f));
}

TEST_F(GameSettingsTest, AScaleTheCommandLineChoseHoldsForTheRunAndTheChoiceWaitsForTheNext) {
    GameSettings::SetCommandLineRenderScale(world, true);
    EXPECT_TRUE(GameSettings::CommandLineHoldsRenderScale(world));
    GameSettings::SetRenderQuality(engine::RenderScale::Fixed(0.5f), world);
    GameSettings::ApplyAll(world);
    // Checks the list rather than the current scale, so that even a call repeating the initial
    // Fixed(1) would be caught.
    EXPECT_TRUE(renderer->given.empty()) << "the renderer keeps the command line's scale";
    EXPECT_EQ(GameSettings::RenderQuality(), engine::RenderScale::Fixed(0.5f)) << "stored for the next start";

    // A second world stands in for the next start: it shares the stored 0.5 but not the
    // command-line hold, which was set on the first world only. ApplyAll therefore reaches its
    // renderer.
    engine::World next;
    auto nextRenderer = std::make_shared<ScaleRecordingRenderer>();
    next.GetModule<engine::RenderModule>().SetRenderer(nextRenderer);
    GameSettings::ApplyAll(next);
    EXPECT_EQ(nextRenderer->GetRenderScale(), engine::RenderScale::Fixed(0.5f));
    next.GetModule<engine::RenderModule>().SetRenderer(nullptr);
}

TEST_F(GameSettingsTest, EveryChangeIsAnnouncedToTheWorldItWasMadeIn) {
    std::vector<ESetting> heard;
    // Declared after the vector so that it is destroyed first, and the callback's reference to the
    // vector does not outlive it.
    engine::SubscriptionBag bag;
    bag.Add(GameSettings::OnChanged(world).Subscribe([&heard](const ESetting& s) { heard.push_back(s); }));
    // Each of the three values differs from its default (off, 1.0 and automatic), so every call is
    // a real change.
    GameSettings::Set(ESetting::LeftHanded, true, world);
    GameSettings::SetSensitivity(ESetting::LookSensitivity, 2.0f, world);
    GameSettings::SetRenderQuality(engine::RenderScale::Fixed(0.8f), world);
    // Comparing the whole list checks order and count too: one announcement for each setter call,
    // all through the same signal.
    EXPECT_EQ(heard, (std::vector<ESetting>{ESetting::LeftHanded, ESetting::LookSensitivity, ESetting::RenderQuality}));
    EXPECT_TRUE(GameSettings::IsOn(ESetting::LeftHanded));
}

}  // namespace
