#include "app/developer/ContentReload.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/scene/ContentError.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/SceneManager.h"
#include "game/core/RootConfig.h"
#include "game/core/SoundConfig.h"
#include "game/core/WeaponConfig.h"
#include "game/developer/DeveloperView.h"
#include "game/scenes/LoaderManager.h"
#include "tools/validate/ContentValidator.h"

namespace app {

namespace fs = std::filesystem;

namespace {

/// A fresh library over the same folder and layers: what it loads is new, whatever the
/// running game's library holds.
std::shared_ptr<engine::ContentLibrary> FreshLibrary(const std::shared_ptr<engine::ContentLibrary>& library) {
    auto fresh = std::make_shared<engine::ContentLibrary>(library->Root());
    std::weak_ptr<engine::ContentLibrary> live = library;
    fresh->SetLayerResolver([live](std::string_view name) {
        const auto owner = live.lock();
        return owner ? owner->LayerIndex(name) : -1;
    });
    return fresh;
}

/// Reads `path` again into the asset the running game holds.
template <class A>
void Reread(engine::ContentLibrary& live, const std::shared_ptr<engine::ContentLibrary>& fresh, const std::string& path) {
    std::shared_ptr<A> running = live.Load<A>(path);
    std::shared_ptr<A> reread = fresh->Load<A>(path);
    *running = *reread;
}

/// The process-wide layer table as it stands, put back when it goes: the validator loads the
/// folder's table and forgets it again, and the running game needs its own.
class KeptLayers {
public:
    KeptLayers() {
        for (int i = 0; i < engine::PhysicsLayers::Count; ++i) _names[static_cast<std::size_t>(i)] = engine::PhysicsLayers::NameOf(i);
    }
    ~KeptLayers() {
        engine::PhysicsLayers::Reset();
        for (int i = 1; i < engine::PhysicsLayers::Count; ++i) engine::PhysicsLayers::SetName(i, _names[static_cast<std::size_t>(i)]);
    }
    KeptLayers(const KeptLayers&) = delete;
    KeptLayers& operator=(const KeptLayers&) = delete;

private:
    std::array<std::string, engine::PhysicsLayers::Count> _names;
};

std::string Milliseconds(std::chrono::steady_clock::duration d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f ms", std::chrono::duration<double, std::milli>(d).count());
    return text;
}

}  // namespace

ContentReload::ContentReload(engine::World& world, game::DeveloperView& view,
                             std::shared_ptr<engine::ContentLibrary> library)
    : _world(world), _view(view), _library(std::move(library)) {}

ContentReload::Kind ContentReload::KindOf(const std::string& path) const {
    const fs::path file = _library->Root() / path;
    const std::string extension = fs::path(path).extension().string();
    // What the game reads: JSON files, PNG sprites, WAV sounds, baked navigation meshes
    // (editors' scratch files and backups beside them are not).
    if (extension != ".json" && extension != ".png" && extension != ".wav" && extension != ".navmesh") return Kind::Ignored;
    if (path == "build.json" || path == "layers.json") return Kind::NextStart;
    const auto& buildList = _world.GetModule<engine::SceneManager>().BuildList();
    for (std::size_t i = 0; i < buildList.size(); ++i) {
        if (buildList[i].file != path) continue;
        return static_cast<int>(i) == game::LoaderManager::GameSceneBuildIndex ? Kind::GameScene : Kind::NextStart;
    }
    if (extension == ".json") {
        std::error_code error;
        if (fs::is_regular_file(file, error)) {
            try {
                const nlohmann::json j = _library->ReadJson(path);
                if (j.is_object() && j.contains("asset") && j["asset"].is_string()) {
                    const std::string asset = j["asset"];
                    if (asset == "RootConfig" || asset == "SoundConfig" || asset == "WeaponConfig") return Kind::Config;
                }
            } catch (const std::exception&) {
                // Unreadable: the check below says why.
            }
        }
    }
    return Kind::SceneAsset;
}

bool ContentReload::Check(const std::string& what) {
    // The check swaps the process-wide layer table out and back; no scene may be reading
    // files with it meanwhile (the next copy of the level is prepared in the background).
    _world.GetModule<engine::SceneManager>().WaitUntilPrepared();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> problems;
    {
        const KeptLayers layers;
        tools::ContentValidator validator(_library->Root());
        // The level being edited no longer matches its baked mesh; the game rebuilds it.
        validator.SetCheckBakedNavMeshes(false);
        for (const tools::ContentProblem& problem : validator.Run()) {
            if (problem.severity == tools::ContentProblem::Severity::Error) problems.push_back(problem.ToString());
        }
    }
    const std::string took = Milliseconds(std::chrono::steady_clock::now() - start);
    _checkTook = took;
    if (problems.empty()) return true;
    _problems = std::move(problems);
    ++_refused;
    _status = what + " not reloaded: " + std::to_string(_problems.size()) + " problem" +
              (_problems.size() == 1 ? "" : "s") + " (checked in " + took + "); the game goes on as it was";
    engine::Log::Error("content: " + _status);
    for (const std::string& problem : _problems) engine::Log::Error("content: " + problem);
    return false;
}

void ContentReload::ApplyConfig(const std::string& path) {
    const auto fresh = FreshLibrary(_library);
    const std::string asset = _library->ReadJson(path)["asset"];
    if (asset == "RootConfig") {
        // The rifles' configs the running root holds stay the same objects, read again.
        auto running = _library->Load<game::RootConfig>(path);
        auto reread = fresh->Load<game::RootConfig>(path);
        auto weapons = running->Weapons;
        *running = *reread;
        for (auto& [weapon, config] : running->Weapons) {
            auto old = weapons.find(weapon);
            if (old == weapons.end() || !old->second || !config) continue;
            *old->second = *config;
            config = old->second;
        }
    } else if (asset == "SoundConfig") {
        Reread<game::SoundConfig>(*_library, fresh, path);
    } else {
        Reread<game::WeaponConfig>(*_library, fresh, path);
    }
}

void ContentReload::SceneReloaded() {
    if (!_reloadSince) return;
    const std::string took = Milliseconds(std::chrono::steady_clock::now() - *_reloadSince);
    _reloadSince.reset();
    _status += "; in play " + took + " after the check";
    engine::Log::Info("content: the scene built from the saved files is in play, " + took + " after the check");
}

void ContentReload::Apply(const std::set<std::string>& changed) {
    std::vector<std::string> configs;
    std::string reloadFor;
    std::string nextStart;
    bool assets = false;
    for (const std::string& path : changed) {
        switch (KindOf(path)) {
            case Kind::Ignored: break;
            case Kind::NextStart: nextStart += (nextStart.empty() ? "" : ", ") + path; break;
            case Kind::Config: configs.push_back(path); break;
            case Kind::SceneAsset: assets = true; [[fallthrough]];
            case Kind::GameScene: reloadFor += (reloadFor.empty() ? "" : ", ") + path; break;
        }
    }
    if (!nextStart.empty()) engine::Log::Info("content: " + nextStart + " changed; used from the next start");
    if (configs.empty() && reloadFor.empty()) return;
    std::string what;
    for (const std::string& path : configs) what += (what.empty() ? "" : ", ") + path;
    if (!reloadFor.empty()) what += (what.empty() ? "" : ", ") + reloadFor;
    if (!Check(what)) return;
    try {
        for (const std::string& path : configs) ApplyConfig(path);
    } catch (const std::exception& error) {
        // The check passed, so only a file changed again since would land here.
        _problems = {error.what()};
        ++_refused;
        _status = what + " not reloaded: " + error.what();
        engine::Log::Error("content: " + _status);
        return;
    }
    _problems.clear();
    ++_applied;
    if (!reloadFor.empty()) {
        // What the scene's objects are made from is read anew by the next copy. The config
        // assets stay the objects the game holds, read again so that what they name (a
        // rifle's model and icon) is the new copy too.
        if (assets) {
            const std::vector<std::type_index> configTypes{typeid(game::RootConfig), typeid(game::SoundConfig),
                                                           typeid(game::WeaponConfig)};
            _library->ClearCacheExcept(configTypes);
            try {
                for (const std::type_index& type : configTypes) {
                    for (const std::string& path : _library->CachedPaths(type)) ApplyConfig(path);
                }
            } catch (const std::exception& error) {
                engine::Log::Error("content: a config asset could not be read again: " + std::string(error.what()));
            }
        }
        if (!_view.ReloadFromFiles()) {
            _status = reloadFor + " checked; the game scene is not running, so it shows at its next load";
            engine::Log::Info("content: " + _status);
            return;
        }
        _status = what + " checked in " + _checkTook + "; the scene is built again from the files";
        _reloadSince = std::chrono::steady_clock::now();
    } else {
        _status = what + " checked in " + _checkTook + " and applied";
    }
    engine::Log::Info("content: " + _status);
}

}  // namespace app
