#pragma once

// Stand-ins and helpers shared by the agents' tests: a level-run controller that keeps its
// flags, a weapon owner with one rifle, an agent view that writes down what its state machine
// asks of it, and a content folder made of the shipped content with a test's own files laid
// over it.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/Signal.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/core/IAgentView.h"
#include "game/core/IGameController.h"
#include "game/core/WeaponConfig.h"
#include "game/progression/IWeaponsManager.h"
#include "game/support/StubWeaponsManager.h"

namespace agentstest {

/// The level-run state, kept as set.
class RecordingGameController final : public game::IGameController {
public:
    engine::ObservableValue<int>& EnemyCount() override { return enemyCount; }
    int LevelIndex() const override { return 0; }
    engine::Signal<>& OnSceneReloadCommand() override { return reload; }
    bool IsCivilKilled() const override { return civilKilled; }
    void SetIsCivilKilled(bool killed) override { civilKilled = killed; }
    bool IsPlayerKilled() const override { return playerKilled; }
    void SetIsPlayerKilled(bool killed) override { playerKilled = killed; }
    void ReloadScene() override { reload.Raise(); }
    bool PlayLevel(int) override { return false; }

    engine::ObservableValue<int> enemyCount{0};
    engine::Signal<> reload;
    bool civilKilled = false;
    bool playerKilled = false;
};

/// One rifle of 40 damage, selectable by type.
struct FakeWeaponsManager : gametest::StubWeaponsManager {
    FakeWeaponsManager() : StubWeaponsManager(40, game::EWeapon::SniperRifle_1) {}
};

/// An agent view that only writes down what it is asked, in order ("trigger Run", "walk",
/// "turn", "bar", "disable").
class FakeAgentView final : public game::IAgentView {
public:
    bool IsCivil() const override { return civil; }
    bool HasDestination() const override { return destination; }
    engine::Vector3 Position() const override { return engine::Vector3(0.0f); }
    engine::Vector3 BulletsSpawnPos() const override { return muzzle; }
    float RotationY() const override { return 0.0f; }
    engine::Signal<>& OnDestinationReached() override { return arrived; }
    engine::Signal<>& OnDieCommand() override { return died; }
    engine::Signal<>& OnGetDamagedCommand() override { return damaged; }
    void AnimationTransition(const std::string& triggerName) override { calls.push_back("trigger " + triggerName); }
    void AnimationInstant(const std::string& stateName) override { calls.push_back("play " + stateName); }
    void GoToDestination() override { calls.push_back("walk"); }
    void RotateToPlayer() override { calls.push_back("turn"); }
    void AddToHealthsManager() override { calls.push_back("bar"); }
    void Disable() override { calls.push_back("disable"); }

    bool civil = false;
    bool destination = false;
    engine::Vector3 muzzle{0.0f, 1.5f, 0.0f};
    engine::Signal<> arrived;
    engine::Signal<> died;
    engine::Signal<> damaged;
    std::vector<std::string> calls;
};

/// The repository's shipped content folder.
inline std::filesystem::path ShippedContent() {
    return std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR).parent_path() / "content";
}

/// A temporary content folder: the shipped content, then the files of `overlay` (a folder
/// under tests/) copied over it, so test scenes can place the real templates.
class ContentOverlay {
public:
    explicit ContentOverlay(const std::string& overlay) {
        const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy(ShippedContent(), _dir.Path(), options);
        std::filesystem::copy(std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / overlay, _dir.Path(), options);
    }
    /// Where the combined content lies.
    const std::filesystem::path& Path() const { return _dir.Path(); }

private:
    engine::ScopedDataDirectory _dir;
};

}  // namespace agentstest
