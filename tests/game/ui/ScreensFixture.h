/*
 * Builds the result windows in code on top of the gun scene and gives tests direct pointers to
 * their parts. The constructor installs the recording services, wakes a save manager in a separate
 * scene, then creates the navigator, the coin panel and the defeat view. Objects are entered in a
 * table under path-like names, and the components' fields are then filled by those names. Tests
 * act on the scene and read the outcome from the labels, the dots, the reload count and the
 * recorded events. Unloading the level scene has to come before the services are taken away, which
 * the destructor sees to.
 */
#pragma once

// The look-and-fire scene of the gun tests with the result windows on top: a navigator with
// a five-dot victory window holding the coin panel, a defeat window with its reason and
// restart button, a save manager on a temporary data directory (in a scene of its own,
// awake from the start), a recording analytics client and the stand-in level-run
// controller, whose reloads are counted.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../gun/GunInputFixture.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/RecordingAnalyticsClient.h"
#include "engine/platform/RecordingRemoteStore.h"
#include "engine/reactive/Subscription.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/core/ESound.h"
#include "game/core/SoundConfig.h"
#include "game/core/SoundData.h"
#include "game/progression/PPSerialization.h"
#include "game/progression/SaveManager.h"
#include "game/progression/UIMoneyReward.h"
#include "game/ui/DefeatScreenView.h"
#include "game/ui/UINavigation.h"
#include "game/support/SoundTable.h"

namespace screenstest {

using guninput::FrameSeconds;
using guninput::LookPoint;

// Apart from the save manager, the raw pointers here lead to objects owned by the level scene, so
// they and Dots() must not be used after Unload(). The save manager lives in the persistent scene,
// which Unload() leaves alone.
class ScreensFixture : public guninput::GunInputFixture {
protected:
    // The order matters: the services are set before any component that may report to them exists,
    // and each object is registered before a field names it. The constructor itself wakes only the
    // persistent scene.
    ScreensFixture() {
        engine::Analytics::SetClient(analytics);
        game::PPSerialization::SetRemoteStore(remote);
        // The handler only counts, so a test can press the next or restart button and read from
        // reloadCount how many reloads were asked for.
        reloads = gameController.reload.Subscribe([this] { ++reloadCount; });
        // Shots fired by the tests' taps find their sound (the fixture has no speaker).
        soundConfig.Sounds[game::ESound::Shot1] = game::SoundData{};
        testsupport::CompleteSoundTable(soundConfig);

        // A scene of its own keeps the save manager alive when the level scene is unloaded, and
        // waking it here means it is ready before the navigator is created.
        engine::Scene& persistent = world.CreateScene("Persistent");
        save = &persistent.CreateObject("Save").AddComponent<game::SaveManager>();
        world.AwakeScene(persistent);
        engine::SceneObject& screens = scene.CreateObject("Screens");
        navigation = &screens.AddComponent<game::UINavigation>();
        // Register returns the object it was given, so creating, registering and keeping the
        // pointer fit in one expression.
        gameplay = &Register("Gameplay", screens.CreateChild("Gameplay"));

        victory = &Register("Victory", screens.CreateChild("Victory"));
        // Only this window is switched off by hand; nothing here deactivates the defeat window
        // created further down.
        victory->SetActive(false);
        nlohmann::json dotPaths = nlohmann::json::array();
        // The dot images and their paths are added in the same order, Victory/Dot0 to
        // Victory/Dot4, so dots[i] is the image that entry i of levelsItems names.
        for (int i = 0; i < 5; ++i) {
            const std::string path = "Victory/Dot" + std::to_string(i);
            dots.push_back(&victory->CreateChild("Dot" + std::to_string(i)).AddComponent<engine::Image>());
            Register(path, *dots.back());
            dotPaths.push_back(path);
        }
        levelName = &Register("Victory/Name", victory->CreateChild("Name").AddComponent<engine::Text>());
        nextButton = &Register("Victory/Next", victory->CreateChild("Next").AddComponent<engine::Button>());
        engine::SceneObject& coins = victory->CreateChild("Coins");
        reward = &coins.AddComponent<game::UIMoneyReward>();
        levelRewardText = &Register("Victory/Coins/Level", coins.CreateChild("Level").AddComponent<engine::Text>());
        bonusText = &Register("Victory/Coins/Bonus", coins.CreateChild("Bonus").AddComponent<engine::Text>());
        balanceText = &Register("Victory/Coins/Balance", coins.CreateChild("Balance").AddComponent<engine::Text>());
        fields.Set(*reward, "levelRewardText", "Victory/Coins/Level");
        fields.Set(*reward, "headShotRewardText", "Victory/Coins/Bonus");
        // The field takes a list of labels, so even the single balance label is passed as an
        // array.
        fields.Set(*reward, "totalMoneyTexts", nlohmann::json::array({"Victory/Coins/Balance"}));

        engine::SceneObject& defeatObject = screens.CreateChild("Defeat");
        defeat = &Register("Defeat", defeatObject);
        defeatView = &defeatObject.AddComponent<game::DefeatScreenView>();
        restartButton = &Register("Defeat/Restart", defeatObject.CreateChild("Restart").AddComponent<engine::Button>());
        reason = &Register("Defeat/Reason", defeatObject.CreateChild("Reason").AddComponent<engine::Text>());
        fields.Set(*defeatView, "_restartButton", "Defeat/Restart");
        fields.Set(*defeatView, "_text", "Defeat/Reason");

        // Sprites go into a table of their own and are named by key, so "done" and "ahead" must
        // match the two sprite fields set below.
        fields.assets["done"] = done;
        fields.assets["ahead"] = ahead;
        fields.Set(*navigation, "victoryWindowObj", "Victory");
        fields.Set(*navigation, "gameplayUIObjs", "Gameplay");
        fields.Set(*navigation, "defeatWindowObj", "Defeat");
        fields.Set(*navigation, "nextLevelButton", "Victory/Next");
        fields.Set(*navigation, "levelsItems", dotPaths);
        fields.Set(*navigation, "levelDoneSprite", "done");
        fields.Set(*navigation, "levelNotDoneSprite", "ahead");
        fields.Set(*navigation, "levelNameText", "Victory/Name");
    }

    ~ScreensFixture() override {
        // The components go while the client and the store they report to are still set.
        Unload();
        engine::Analytics::SetClient(nullptr);
        game::PPSerialization::SetRemoteStore(nullptr);
    }

    /// Unloads the level scene (once), ending a frame so its objects go.
    void Unload() {
        // A test may unload the scene itself, and the destructor calls this again. The flag makes
        // the second call return at once instead of unloading the same scene twice.
        if (_unloaded) return;
        _unloaded = true;
        world.UnloadScene(scene);
        world.StepFrames(1, FrameSeconds);
    }

    // Stores the address and not a copy, so the object must stay alive while fields are set from
    // it. Registering a second object under the same path replaces the first.
    template <class T>
    T& Register(const std::string& path, T& object) {
        fields.objects[path] = &object;
        return object;
    }

    /// The dots as shown: 'R' for reached, '.' for ahead, '?' for anything else.
    std::string Dots() const {
        std::string out;
        // Sprites are compared by identity, not by name, so a missing sprite or another one called
        // "done" gives '?'. With three levels reached the result is "RRR..".
        for (const engine::Image* dot : dots) out += dot->GetSprite() == done ? 'R' : dot->GetSprite() == ahead ? '.' : '?';
        return out;
    }

    /// The level-finish reports so far.
    std::vector<engine::RecordingAnalyticsClient::Event> Finishes() const {
        // The events are copied in the order they were recorded, so a list taken earlier does not
        // change when later reports come in.
        std::vector<engine::RecordingAnalyticsClient::Event> out;
        for (const auto& event : analytics->Events()) {
            if (event.name == "level_finish") out.push_back(event);
        }
        return out;
    }

    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::RecordingAnalyticsClient> analytics = std::make_shared<engine::RecordingAnalyticsClient>();
    std::shared_ptr<engine::RecordingRemoteStore> remote = std::make_shared<engine::RecordingRemoteStore>();
    // Two separate sprite objects, kept here so that Dots() can tell them apart by pointer. The
    // size plays no part in that.
    std::shared_ptr<engine::Sprite> done = std::make_shared<engine::Sprite>("done", engine::Vector2Int(16, 16));
    std::shared_ptr<engine::Sprite> ahead = std::make_shared<engine::Sprite>("ahead", engine::Vector2Int(16, 16));
    engine::Subscription reloads;
    int reloadCount = 0;

    game::SaveManager* save = nullptr;
    game::UINavigation* navigation = nullptr;
    engine::SceneObject* gameplay = nullptr;
    engine::SceneObject* victory = nullptr;
    std::vector<engine::Image*> dots;
    engine::Text* levelName = nullptr;
    engine::Button* nextButton = nullptr;
    game::UIMoneyReward* reward = nullptr;
    engine::Text* levelRewardText = nullptr;
    engine::Text* bonusText = nullptr;
    engine::Text* balanceText = nullptr;
    engine::SceneObject* defeat = nullptr;
    game::DefeatScreenView* defeatView = nullptr;
    engine::Button* restartButton = nullptr;
    engine::Text* reason = nullptr;

private:
    bool _unloaded = false;
};

}  // namespace screenstest
