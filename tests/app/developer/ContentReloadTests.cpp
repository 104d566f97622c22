// Content saved while the game runs with --developer: a level file moved on disk reloads the
// scene into the same level with the camera where it looked, and a broken one leaves the game
// running as it was, with the problem (file, object, component, field) reported. The run is
// the shipped game on a copy of the shipped content, headless, in the test's own process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameRun.h"
#include "app/developer/ContentReload.h"
#include "app/developer/DeveloperTools.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/core/RootConfig.h"
#include "game/environment/ExplosionBarrel.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/developer/DeveloperView.h"
#include "support/ExpectLog.h"

namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";
const std::string kBarrel = "Levels/Level 2 - Harbour/Barrels/Barrel 1";

/// Finds the object at `path` (names from the scene's top) in `json`'s objects.
nlohmann::json* Find(nlohmann::json& objects, const std::string& path) {
    // "Levels/Level 2 - Harbour/Barrels/Barrel 1" looks for "Levels" here and hands the rest to
    // the children. With no slash left, substr(0, npos) gives the whole name.
    const std::size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (nlohmann::json& object : objects) {
        if (object.value("name", std::string()) != first) continue;
        if (slash == std::string::npos) return &object;
        // The first object with the name decides; later ones of the same name are not tried. The
        // result points into the caller's json, so a change made through it is in the next dump.
        return object.contains("children") ? Find(object["children"], path.substr(slash + 1)) : nullptr;
    }
    return nullptr;
}

// Starts a game of its own for each test and steps it frame by frame, so a test decides when a
// file changes and how many frames the game gets to notice it. Tests save into the copied content,
// then run frames until the scene's serial or the reload's counters change.
class ContentReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        content = data.Path() / "content";
        fs::copy(kContent, content, fs::copy_options::recursive);
        options.headless = true;
        options.developer = true;
        options.contentDir = content;
        options.dataDir = data.Path() / "data";
        options.frames = 20000;
        int status = -1;
        run = app::GameRun::Start(options, "longshot", {}, status);
        ASSERT_NE(run, nullptr) << "status " << status;
        ASSERT_NE(run->Developer(), nullptr);
        ASSERT_NE(run->Developer()->Reload(), nullptr) << "the content folder is watched";
        WaitForLevel(0);
        // Level 2 has the barrels; the level list takes the run there.
        ASSERT_TRUE(View().ReloadIntoLevel(1));
        WaitForLevel(1);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp failed, so the run may be null here. The
        // physics layers are shared by the tests in this process and are reset once the run is
        // gone, ready for the next test.
        if (run) {
            EXPECT_EQ(run->Stop(), 0);
        }
        run.reset();
        engine::PhysicsLayers::Reset();
    }
    game::DeveloperView& View() { return run->Developer()->View(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(run->Frame());
    }
    void WaitForLevel(int level) {
        // Waits for three things at once: a level in view, the wanted number, and no reload
        // pending, as the number alone could belong to a level about to be replaced. It runs at
        // most 600 frames, ten seconds of game time; the checks after the loop turn a timeout into
        // a failure.
        for (int i = 0; i < 600 && !(run->LevelInView() && View().Level().chosen == level && !View().ReloadPending()); ++i) {
            ASSERT_TRUE(run->Frame());
        }
        ASSERT_TRUE(run->LevelInView());
        ASSERT_EQ(View().Level().chosen, level);
    }
    // Looked up afresh on each call, since a reload makes new objects and a pointer kept from
    // before would belong to the old scene.
    engine::SceneObject* Barrel() { return run->GetWorld().ActiveScene().Find(kBarrel); }
    std::string SceneText() {
        std::stringstream text;
        text << std::ifstream(content / "scenes/game.json").rdbuf();
        return text.str();
    }
    /// Saves the level file as an editor does: written beside it, then renamed over it.
    void Save(const std::string& text) {
        const fs::path scratch = content / "scenes/game.json.saving";
        // The temporary stream is closed at the end of this statement, so the text is complete
        // before the rename. A game reading the file then gets the old text or the new, not half
        // of one.
        std::ofstream(scratch) << text;
        fs::rename(scratch, content / "scenes/game.json");
    }

    // Declared first and so destroyed last: the directory outlives the run that reads from it.
    engine::ScopedDataDirectory data;
    fs::path content;
    app::Options options;
    std::unique_ptr<app::GameRun> run;
};

TEST_F(ContentReloadTest, ABarrelMovedInTheLevelFileMovesInTheRunningLevelWithTheCameraKept) {
    ASSERT_NE(Barrel(), nullptr);
    const engine::Vector3 before = Barrel()->GetTransform().LocalPosition();
    // The player has looked away from where the level starts.
    engine::SceneObject* pivot = run->GetWorld().ActiveScene().Find("Positions/Level 2/Pivot");
    ASSERT_NE(pivot, nullptr);
    const std::optional<engine::Vector3> authored = View().LookAngles();
    ASSERT_TRUE(authored.has_value());
    pivot->GetTransform().SetEulerAngles(*authored + engine::Vector3{4.0f, 15.0f, 0.0f});
    Frames(1);
    const std::optional<engine::Vector3> start = View().LookAngles();
    ASSERT_TRUE(start.has_value());
    // A turn of 15 degrees was set, and more than 10 must show up in the view. Otherwise a camera
    // put back to its authored angles would pass for one that was kept.
    ASSERT_GT(std::abs(start->y - authored->y), 10.0f);

    nlohmann::json scene = nlohmann::json::parse(SceneText());
    nlohmann::json* barrel = Find(scene["objects"], kBarrel);
    ASSERT_NE(barrel, nullptr);
    // The barrel moves 5 units along x. The float written to the file is read back as the same
    // float, which is why the loop below can compare with an exact inequality.
    const float moved = (*barrel)["position"][0].get<float>() + 5.0f;
    (*barrel)["position"][0] = moved;
    const std::uint64_t serial = run->GetWorld().ActiveScene().Serial();
    const auto saved = std::chrono::steady_clock::now();
    Save(scene.dump(1));

    int frames = 0;
    // A new serial shows that another scene is in place, but the loop also waits for the reload to
    // finish and the barrel to stand at its new x. After 240 frames it gives up and the checks
    // below fail.
    while (frames < 240 && (run->GetWorld().ActiveScene().Serial() == serial || View().ReloadPending() ||
                            Barrel() == nullptr || Barrel()->GetTransform().LocalPosition().x != moved)) {
        Frames(1);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - saved).count();
    std::printf("the moved barrel stood in the running level %d frames (%.2f s of wall time) after the save\n", frames,
                seconds);
    ASSERT_NE(Barrel(), nullptr);
    EXPECT_FLOAT_EQ(Barrel()->GetTransform().LocalPosition().x, moved);
    EXPECT_FLOAT_EQ(Barrel()->GetTransform().LocalPosition().z, before.z);
    // Within the fade and the reload's wait of the game's own reload (0.4 s of real time, 24
    // fixed frames), and a frame or two for the save to settle.
    EXPECT_LE(frames, 60);
    EXPECT_EQ(View().Level().chosen, 1) << "the same level";
    const std::optional<engine::Vector3> look = View().LookAngles();
    ASSERT_TRUE(look.has_value());
    EXPECT_NEAR(look->x, start->x, 1e-3f);
    EXPECT_NEAR(look->y, start->y, 1e-3f);
    // One save, one reload: a count of 2 would mean that the file was taken up twice. The move to
    // Level 2 in SetUp is not counted.
    EXPECT_EQ(run->Developer()->Reload()->Applied(), 1);
}

TEST_F(ContentReloadTest, ABrokenLevelFileLeavesTheGameAsItWasAndSaysWhatIsWrong) {
    const std::uint64_t serial = run->GetWorld().ActiveScene().Serial();
    const engine::Vector3 before = Barrel()->GetTransform().LocalPosition();
    nlohmann::json scene = nlohmann::json::parse(SceneText());
    nlohmann::json* barrel = Find(scene["objects"], kBarrel);
    ASSERT_NE(barrel, nullptr);
    (*barrel)["position"] = "by the pier";  // not a vector
    {
        testsupport::ExpectLogLine refused(engine::LogLevel::Error, "not reloaded");
        testsupport::ExpectLogLine problem(engine::LogLevel::Error, "scenes/game.json: " + kBarrel);
        Save(scene.dump(1));
        for (int i = 0; i < 60 && run->Developer()->Reload()->Refused() == 0; ++i) Frames(1);
        // The loop stops at the first refusal; the 60 frames after it give time for a second
        // refusal or a late reload, which the counts of 1 and 0 below would show.
        Frames(60);
    }
    const app::ContentReload& reload = *run->Developer()->Reload();
    EXPECT_EQ(reload.Refused(), 1);
    EXPECT_EQ(reload.Applied(), 0);
    ASSERT_FALSE(reload.Problems().empty());
    EXPECT_NE(reload.Problems().front().find("scenes/game.json: " + kBarrel), std::string::npos) << reload.Problems().front();
    EXPECT_NE(reload.Problems().front().find("position"), std::string::npos) << reload.Problems().front();
    // The game plays on in the scene it had.
    EXPECT_EQ(run->GetWorld().ActiveScene().Serial(), serial);
    EXPECT_TRUE(run->LevelInView());
    EXPECT_EQ(Barrel()->GetTransform().LocalPosition(), before);

    // Mended, it reloads.
    (*barrel)["position"] = {before.x + 1.0f, before.y, before.z};
    // `barrel` still points into the same document, so the text put there before is now replaced
    // by three numbers, with x one unit further than at first.
    Save(scene.dump(1));
    for (int i = 0; i < 120 && (run->GetWorld().ActiveScene().Serial() == serial || View().ReloadPending()); ++i) Frames(1);
    EXPECT_EQ(reload.Applied(), 1);
    EXPECT_TRUE(reload.Problems().empty());
    ASSERT_NE(Barrel(), nullptr);
    EXPECT_FLOAT_EQ(Barrel()->GetTransform().LocalPosition().x, before.x + 1.0f);
}

TEST_F(ContentReloadTest, AConfigAssetSavedAppliesAtOnceToTheAssetTheGameHolds) {
    engine::DiContainer* project = run->GetWorld().GetModule<engine::Composition>().ProjectContainer();
    ASSERT_NE(project, nullptr);
    game::RootConfig* config = project->TryResolve<game::RootConfig>();
    ASSERT_NE(config, nullptr);
    // Copied now, because the reload changes the config object in place and the old value would be
    // gone.
    const float zoomed = config->HorizontalFovZoomed;
    const std::uint64_t serial = run->GetWorld().ActiveScene().Serial();
    std::stringstream text;
    text << std::ifstream(content / "configs/root.json").rdbuf();
    nlohmann::json root = nlohmann::json::parse(text.str());
    root["fields"]["HorizontalFovZoomed"] = zoomed + 7.0f;
    std::ofstream(content / "configs/root.json") << root.dump(1);
    for (int i = 0; i < 30 && run->Developer()->Reload()->Applied() == 0; ++i) Frames(1);
    EXPECT_EQ(run->Developer()->Reload()->Applied(), 1) << run->Developer()->Reload()->Status();
    EXPECT_EQ(project->TryResolve<game::RootConfig>(), config) << "the same asset, read again";
    EXPECT_FLOAT_EQ(config->HorizontalFovZoomed, zoomed + 7.0f);
    EXPECT_FALSE(config->Weapons.empty()) << "the rifles' configs are kept";
    // A scene reload takes about 24 frames, so 30 more give an unwanted one time to show in the
    // serial.
    Frames(30);
    EXPECT_EQ(run->GetWorld().ActiveScene().Serial(), serial) << "a config asset does not reload the scene";
}

TEST_F(ContentReloadTest, ATemplateSavedRemakesTheObjectsMadeFromIt) {
    ASSERT_NE(Barrel(), nullptr);
    const game::ExplosionBarrel* before = Barrel()->GetComponent<game::ExplosionBarrel>();
    ASSERT_NE(before, nullptr);
    // The radius is copied out, as `before` belongs to a scene that the reload replaces.
    const float radius = before->ExplosionRadius;
    const std::uint64_t serial = run->GetWorld().ActiveScene().Serial();
    const fs::path file = content / "templates/environment/barrel.json";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    nlohmann::json barrel = nlohmann::json::parse(text.str());
    for (nlohmann::json& component : barrel["template"]["components"]) {
        if (component["type"] == "ExplosionBarrel") component["fields"]["ExplosionRadius"] = radius + 3.0f;
    }
    std::ofstream(file) << barrel.dump(1);
    for (int i = 0; i < 120 && (run->GetWorld().ActiveScene().Serial() == serial || View().ReloadPending()); ++i) Frames(1);
    // With the old scene still in place the radius checks below would say nothing about the new
    // template, so the test stops here and shows the reload's status.
    ASSERT_NE(run->GetWorld().ActiveScene().Serial(), serial) << run->Developer()->Reload()->Status();
    ASSERT_NE(Barrel(), nullptr);
    // Every barrel of the level is made from the template: each has the new radius.
    for (const game::ExplosionBarrel* each : run->GetWorld().ActiveScene().FindAll<game::ExplosionBarrel>()) {
        EXPECT_FLOAT_EQ(each->ExplosionRadius, radius + 3.0f) << each->Owner().Name();
    }
    EXPECT_EQ(View().Level().chosen, 1) << "the same level";
}

}  // namespace
