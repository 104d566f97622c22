// The screens as shipped (the templates and sprites under content/), placed in a small level
// scene of two levels (two enemies in the first, none in the second), played through the real composition, agents,
// scene reloads and saved progress.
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

namespace {

namespace fs = std::filesystem;
using game::EWeapon;

const fs::path kTests = LONGSHOT_TEST_SOURCE_DIR;
constexpr float kFrame = 0.02f;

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
        for (int i = 0; i < 200 && old; ++i) Frames(1);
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

private:
    fs::path _root = data.Path() / "content";
    std::unique_ptr<engine::World> _world;
    std::shared_ptr<engine::ContentLibrary> _content;
    std::shared_ptr<engine::Template> _project;
};

TEST_F(ScreensContentTest, WinsPayAdvanceAndReloadIntoTheNextLevelAndTheThirdEarnsTheSecondRifle) {
    Launch();
    EXPECT_EQ(Label("Screens/MainMenu/Content/Title"), "Level 1");
    EXPECT_EQ(Label("Screens/MainMenu/Content/Targets/Count"), "x2");
    EXPECT_FALSE(Shown("Screens/Victory"));
    EXPECT_FALSE(Shown("Screens/Defeat"));

    WinTheLevel();
    EXPECT_EQ(Count("level_start"), 1);
    ASSERT_TRUE(Shown("Screens/Victory"));
    EXPECT_FALSE(Shown("Screens/Hud"));
    EXPECT_EQ(Label("Screens/Victory/Window/Panel/LevelName"), "Level 1");
    EXPECT_EQ(Dots(), "R.........");
    const int paid = Saved().coins;
    EXPECT_GE(paid, 280) << "stored as the window opened";
    EXPECT_LE(paid, 700);
    EXPECT_EQ(Saved().currentLevel, 1);
    EXPECT_NEAR(Saved().nextWeaponProgress, 0.34f, 1e-5f);

    // The next button waits for the coin count, which ends at one second.
    engine::Ref<game::UINavigation> first = game::UINavigation::Current();
    Seconds(0.5f);
    Tap("Screens/Victory/Window/Panel/NextButton");
    Frames(30);
    EXPECT_TRUE(first) << "pressed during the count: ignored";
    Seconds(0.5f);
    EXPECT_EQ(Label("Screens/Victory/Window/Panel/Coins/Balance/Value"), std::to_string(paid));
    EXPECT_GT(Get("Screens/Victory/Window/Panel/Progress/Back/Fill").GetComponent<engine::Image>()->FillAmount(), 0.33f);
    EXPECT_EQ(Label("Screens/Victory/Window/Panel/Progress/Name"), "Marksman");
    Tap("Screens/Victory/Window/Panel/NextButton");
    AwaitReload(first);

    EXPECT_EQ(Project().Resolve<game::IGameController>().LevelIndex(), 1);
    EXPECT_EQ(Label("Screens/MainMenu/Content/Title"), "Level 2");
    EXPECT_TRUE(Find("Content/Level 2")->ActiveSelf());

    // The second and third wins; the third fills the bar and earns the next rifle.
    WinTheLevel();
    EXPECT_EQ(Dots(), "RR........");
    Seconds(1.2f);
    engine::Ref<game::UINavigation> second = game::UINavigation::Current();
    Tap("Screens/Victory/Window/Panel/NextButton");
    AwaitReload(second);

    WinTheLevel();
    EXPECT_EQ(Label("Screens/Victory/Window/Panel/LevelName"), "Level 3");
    EXPECT_EQ(Dots(), "RRR.......");
    EXPECT_EQ(Saved().unlockedWeapons, (std::vector<EWeapon>{EWeapon::SniperRifle_1, EWeapon::SniperRifle_2}));
    EXPECT_EQ(Saved().currentWeapon, EWeapon::SniperRifle_2);
    EXPECT_EQ(Saved().nextWeaponProgress, 0.0f);
    EXPECT_EQ(Project().Resolve<game::IWeaponsManager>().SelectedWeapon().Value(), EWeapon::SniperRifle_2);
    EXPECT_FALSE(Shown("Screens/NewRifle")) << "announced once the bar has shown the step";
    Seconds(1.2f);
    ASSERT_TRUE(Shown("Screens/NewRifle"));
    EXPECT_EQ(Label("Screens/NewRifle/Panel/Name"), "Marksman");
    engine::Ref<game::UINavigation> third = game::UINavigation::Current();
    Tap("Screens/NewRifle/Panel/ContinueButton");
    AwaitReload(third);

    // The arsenal shows the new rifle owned and chosen.
    Tap("Screens/MainMenu/Content/ArsenalButton");
    ASSERT_TRUE(Shown("Screens/Arsenal/Window"));
    EXPECT_EQ(Label("Screens/Arsenal/Window/Panel/Money/Value"), std::to_string(Saved().coins));
    EXPECT_EQ(Label("Screens/Arsenal/Window/Panel/Details/Name"), "Marksman");
    EXPECT_EQ(Label("Screens/Arsenal/Window/Panel/Details/Stats/Reload/Value"), "2");
    EXPECT_EQ(Label("Screens/Arsenal/Window/Panel/Details/Stats/Magazine/Value"), "7");
    std::vector<game::WeaponIcon*> slots;
    for (const auto& child : Get("Screens/Arsenal/Window/Panel/Slots").Children()) {
        slots.push_back(child->GetComponent<game::WeaponIcon>());
    }
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_TRUE(slots[1]->selectedForm->ActiveSelf()) << "chosen";
    EXPECT_TRUE(slots[1]->gunIcon->Enabled());
    EXPECT_EQ(slots[1]->gunIcon->GetColor(), engine::Color::White());
    EXPECT_TRUE(slots[0]->defaultForm->ActiveSelf()) << "owned, not chosen";
    EXPECT_EQ(slots[0]->gunIcon->GetColor(), engine::Color::White());
    EXPECT_FALSE(slots[2]->gunIcon->Enabled()) << "not yet earned";
    EXPECT_TRUE(slots[2]->nullGun->Enabled());
    Tap("Screens/Arsenal/Window/Panel/CloseButton");
    EXPECT_FALSE(Shown("Screens/Arsenal/Window"));
    EXPECT_TRUE(Shown("Screens/MainMenu"));
}

TEST_F(ScreensContentTest, ADefeatShowsTheReasonStopsTimeReportsOneLossAndRestartsTheSameLevel) {
    Launch();
    Tap("Screens/Hud/FireButton");
    auto& player = SceneContainer().Resolve<game::PlayerController>();
    player.TakeDamage(60, {0.0f, 1.0f, 20.0f});
    player.TakeDamage(60, {0.0f, 1.0f, 20.0f});
    player.TakeDamage(60, {0.0f, 1.0f, 20.0f});  // hit again after death: nothing more
    Frames(1);
    ASSERT_TRUE(Shown("Screens/Defeat"));
    EXPECT_EQ(Label("Screens/Defeat/Panel/Reason"), "YOU'VE BEEN KILLED");
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_EQ(Count("level_finish", "lose"), 1);

    // The enemies dying now changes nothing: no victory over the defeat window.
    KillTheEnemies();
    Seconds(3.0f);
    EXPECT_FALSE(Shown("Screens/Victory"));

    engine::Ref<game::UINavigation> lost = game::UINavigation::Current();
    Tap("Screens/Defeat/Panel/RestartButton");
    AwaitReload(lost);
    EXPECT_EQ(Project().Resolve<game::IGameController>().LevelIndex(), 0);
    EXPECT_EQ(Label("Screens/MainMenu/Content/Title"), "Level 1");
    EXPECT_FALSE(Shown("Screens/Defeat"));
    EXPECT_EQ(Count("level_finish", "lose"), 1);
}

TEST_F(ScreensContentTest, TheSettingsSwitchesSurviveASecondRunOnTheSameDataDirectory) {
    Launch();
    EXPECT_TRUE(Shown("Screens/MainMenu/Content/Settings/Sound/Switch/OnLook"));
    Tap("Screens/MainMenu/Content/Settings/Sound/Switch");
    Tap("Screens/MainMenu/Content/Settings/Vibration/Switch");
    EXPECT_TRUE(Shown("Screens/MainMenu/Content/Settings/Sound/Switch/OffLook"));
    EXPECT_FALSE(engine::Haptics::Enabled());

    Launch();
    EXPECT_TRUE(Shown("Screens/MainMenu/Content/Settings/Sound/Switch/OffLook"));
    EXPECT_FALSE(Shown("Screens/MainMenu/Content/Settings/Sound/Switch/OnLook"));
    EXPECT_TRUE(Shown("Screens/MainMenu/Content/Settings/Vibration/Switch/OffLook"));
    EXPECT_TRUE(Muted());
    EXPECT_FALSE(engine::Haptics::Enabled());
    engine::Haptics::ImpactMedium();
    EXPECT_EQ(haptics->TotalPulses(), 0);
}

}  // namespace
