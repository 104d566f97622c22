#pragma once

// The shipped screens (the templates and sprites under content/) in a small level scene of
// this test folder's own content: two levels (two enemies in the first, none in the
// second), composed, played and reloaded as the game does it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/di/DiContainer.h"
#include "engine/di/SceneContext.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/RecordingAnalyticsClient.h"
#include "engine/platform/RecordingHaptics.h"
#include "engine/platform/RecordingRemoteStore.h"
#include "engine/scene/SceneLoadOperation.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/agents/AgentView.h"
#include "game/composition/GameTypes.h"
#include "game/core/IGameController.h"
#include "game/progression/IWeaponsManager.h"
#include "game/progression/PPSerialization.h"
#include "game/progression/SaveManager.h"
#include "game/progression/UIMoneyReward.h"
#include "game/progression/WeaponIcon.h"
#include "game/player/PlayerController.h"
#include "game/scenes/ReloadSceneManager.h"
#include "game/ui/UINavigation.h"

namespace screenstest {

namespace fs = std::filesystem;
using game::EWeapon;

inline const fs::path kTests = LONGSHOT_TEST_SOURCE_DIR;
inline constexpr float kFrame = 0.02f;

class ScreensContentTest : public ::testing::Test {
protected:
    ScreensContentTest() {
        engine::Screen::SetSize(1920, 1080);
        // The shipped screens beside this test's own scene, configs and agents.
        fs::copy(kTests / "game/ui/content", _root, fs::copy_options::recursive);
        fs::create_directories(_root / "templates/ui");
        fs::create_directories(_root / "sprites/ui");
        fs::copy(kTests.parent_path() / "content/templates/ui", _root / "templates/ui", fs::copy_options::recursive);
        fs::copy(kTests.parent_path() / "content/sprites/ui", _root / "sprites/ui", fs::copy_options::recursive);
        game::RegisterGameTypes();
        engine::Analytics::SetClient(analytics);
        game::PPSerialization::SetRemoteStore(remote);
        engine::Haptics::SetBackend(haptics);
    }

    ~ScreensContentTest() override {
        _world.reset();
        engine::PhysicsLayers::Reset();
        engine::Analytics::SetClient(nullptr);
        game::PPSerialization::SetRemoteStore(nullptr);
        engine::Haptics::SetBackend(nullptr);
        engine::Haptics::SetEnabled(true);
        engine::Screen::SetSize(1280, 720);
    }

    /// Starts the game as a new process would: a new world, the store read from the disk.
    void Launch() {
        _world.reset();
        engine::KeyValueStore::ResetDefault();
        engine::Haptics::SetEnabled(true);
        engine::PhysicsLayers::Reset();
        _world = std::make_unique<engine::World>();
        _content = std::make_shared<engine::ContentLibrary>(_root);
        engine::EngineContent::LoadLayers(*_content, "layers.json");
        auto& manager = _world->GetModule<engine::SceneManager>();
        manager.SetContent(_content);
        manager.SetBuildList({{"Boot", "scenes/boot.json"}, {"Level", "scenes/level.json"}});
        _project = _content->Load<engine::Template>("templates/project.json");
        _world->GetModule<engine::Composition>().SetProjectTemplate(*_project);
        manager.LoadSceneNow("Boot");
        manager.LoadSceneNow("Level");
        SettleNewCopy();
    }

    /// Runs the new copy's first frames and waits for the preload of the next one.
    void SettleNewCopy() {
        Frames(2);
        game::ReloadSceneManager* reloader = game::ReloadSceneManager::Current();
        ASSERT_NE(reloader, nullptr);
        ASSERT_NE(reloader->preloadingNextScene, nullptr);
        for (int i = 0; i < 2000 && !reloader->preloadingNextScene->IsPrepared(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(reloader->preloadingNextScene->IsPrepared());
        Frames(40);  // the black patch fades out
    }

    void Frames(int count) { _world->StepFrames(count, kFrame); }
    float TimeScale() const { return _world->GetClock().TimeScale(); }
    bool Muted() const { return engine::AudioSystem::IsMuted(*_world); }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }

    engine::SceneObject* Find(const std::string& path) const { return _world->ActiveScene().Find(path); }
    engine::SceneObject& Get(const std::string& path) const {
        engine::SceneObject* object = Find(path);
        if (object == nullptr) throw std::runtime_error("no object " + path);
        return *object;
    }
    std::string Label(const std::string& path) const { return Get(path).GetComponent<engine::Text>()->GetText(); }
    bool Shown(const std::string& path) const { return Get(path).ActiveInHierarchy(); }

    /// Presses and releases the middle of the element at `path`, through the event system.
    void Tap(const std::string& path) {
        const engine::PixelRect r = engine::UiRect::ScreenRectOf(Get(path));
        const engine::Vector2 centre = (r.min + r.max) * 0.5f;
        auto& events = _world->GetModule<engine::EventSystem>();
        events.PointerDown(0, centre);
        Frames(1);
        events.PointerUp(0, centre);
        Frames(1);
    }

    engine::DiContainer& Project() { return *_world->GetModule<engine::Composition>().ProjectContainer(); }
    engine::DiContainer& SceneContainer() {
        return *_world->ActiveScene().FindFirst<engine::SceneContext>(true)->Container();
    }
    game::SaveManager::SaveData Saved() const { return game::SaveManager::Current()->GetSaveData(); }

    /// Kills every enemy of the scene. (Only the first level holds enemies; the agents of a
    /// level not chosen are composed and counted all the same, so they are found inactive.)
    void KillTheEnemies() {
        for (game::AgentView* agent : _world->ActiveScene().FindAll<game::AgentView>(true)) agent->GetDamaged(1000, nullptr);
    }

    /// The victory dots: 'R' reached, '.' ahead.
    std::string Dots() const {
        std::string out;
        for (int i = 1; i <= 10; ++i) {
            const auto* dot = Get("Screens/Victory/Window/Panel/Dots/Dot" + std::to_string(i)).GetComponent<engine::Image>();
            out += dot->GetSprite() && dot->GetSprite()->Name().find("dot_done") != std::string::npos ? 'R' : '.';
        }
        return out;
    }

    /// Waits for the switch to the next copy after a reload was asked for.
    void AwaitReload(const engine::Ref<game::UINavigation>& old) {
        // A level outside those the held-back copy kept (a replay from the level list) has
        // its copy prepared afresh on the worker, beside the frames: on a slow machine under the
        // sanitizers that takes seconds, so the wait is bounded by a minute, not a frame count.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (int i = 0; old && (i < 200 || std::chrono::steady_clock::now() < giveUp); ++i) {
            Frames(1);
            if (i >= 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(old) << "the scene was not reloaded";
        SettleNewCopy();
    }

    int Count(const char* eventName, const char* result = nullptr) const {
        int n = 0;
        for (const auto& event : analytics->Events()) {
            if (event.name != eventName) continue;
            if (result != nullptr && !(*event.params.Find("result") == engine::AnalyticsValue(result))) continue;
            ++n;
        }
        return n;
    }

    /// Plays the level: the press that starts it, the kills, the victory delay.
    void WinTheLevel() {
        Tap("Screens/Hud/LookArea");
        KillTheEnemies();
        Seconds(2.1f);
    }

    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::RecordingAnalyticsClient> analytics = std::make_shared<engine::RecordingAnalyticsClient>();
    std::shared_ptr<engine::RecordingRemoteStore> remote = std::make_shared<engine::RecordingRemoteStore>();
    std::shared_ptr<engine::RecordingHaptics> haptics = std::make_shared<engine::RecordingHaptics>();

    engine::World& World() { return *_world; }
    engine::ContentLibrary& Content() { return *_content; }

private:
    fs::path _root = data.Path() / "content";
    std::unique_ptr<engine::World> _world;
    std::shared_ptr<engine::ContentLibrary> _content;
    std::shared_ptr<engine::Template> _project;
};

}  // namespace screenstest
