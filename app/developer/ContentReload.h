#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
class World;
}  // namespace engine

namespace game {
class DeveloperView;
}  // namespace game

namespace app {

/// Puts changed content files into the running game. Each batch of changed files is first
/// checked as the validator checks a content folder (every file loads through the game's own
/// loaders, every reference resolves, the game's contracts with its content hold); a batch
/// with a problem changes nothing, and its problems (file, object, component, field) are
/// logged and kept for the overlay. A batch that passes:
///
/// - a config asset (RootConfig, SoundConfig, WeaponConfig) is read again into the live
///   asset, so what reads it from then on sees the new values at once;
/// - the game scene's file, or anything the scene's objects are made from (templates,
///   animators, clips, materials, meshes, sprites, sounds, navigation meshes), reloads the
///   scene from the files through the game's own reload (behind its fade, the run's counts
///   reset) into the same level, the camera turned where it looked;
/// - the loading scene, the build list and the layer table are used at the next start only,
///   which the log says.
class ContentReload {
public:
    ContentReload(engine::World& world, game::DeveloperView& view, std::shared_ptr<engine::ContentLibrary> library);

    /// Handles a batch of changed content paths ('/' separators, under the content folder).
    void Apply(const std::set<std::string>& changed);

    /// Call once the scene asked for by the last batch is in play: says how long it took.
    void SceneReloaded();

    /// The problems of the last batch that was refused, one "file: object: component.field:
    /// message" a line; empty once a batch has passed.
    const std::vector<std::string>& Problems() const { return _problems; }
    /// What happened to the last batch, in a line.
    const std::string& Status() const { return _status; }
    /// Batches applied, and refused, so far.
    int Applied() const { return _applied; }
    int Refused() const { return _refused; }

private:
    enum class Kind { Ignored, GameScene, NextStart, Config, SceneAsset };
    Kind KindOf(const std::string& path) const;
    bool Check(const std::string& what);
    void ApplyConfig(const std::string& path);

    engine::World& _world;
    game::DeveloperView& _view;
    std::shared_ptr<engine::ContentLibrary> _library;
    std::vector<std::string> _problems;
    std::string _status;
    std::string _checkTook;
    std::optional<std::chrono::steady_clock::time_point> _reloadSince;
    int _applied = 0;
    int _refused = 0;
};

}  // namespace app
