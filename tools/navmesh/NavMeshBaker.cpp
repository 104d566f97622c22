#include "tools/navmesh/NavMeshBaker.h"

#include <fstream>
#include <functional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/content/EngineContent.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/composition/GameTypes.h"
#include "game/core/LevelsManager.h"
#include "game/progression/SaveManager.h"

namespace tools {

namespace {

constexpr const char* LoadingScene = "scenes/loading.json";
constexpr const char* GameScene = "scenes/game.json";
// The 30 frames allowed below make half a second of game time.
constexpr float Frame = 1.0f / 60.0f;
// The surface builds in its first update after the level is chosen; a few frames are plenty.
constexpr int MaxFrames = 30;

// Every "bakedMesh" named by a NavMeshSurface in a scene file.
void CollectBakedPaths(const nlohmann::json& j, std::vector<std::string>& out) {
    // Searches the whole document, so a surface is found at any depth. Each contains comes before
    // the matching [] because reading a missing key of a const object is not allowed. A null
    // bakedMesh is passed over.
    if (j.is_object()) {
        if (j.contains("type") && j["type"] == "NavMeshSurface" && j.contains("fields") && j["fields"].is_object() &&
            j["fields"].contains("bakedMesh") && j["fields"]["bakedMesh"].is_string()) {
            out.push_back(j["fields"]["bakedMesh"].get<std::string>());
        }
        for (const auto& item : j.items()) CollectBakedPaths(item.value(), out);
    } else if (j.is_array()) {
        for (const auto& item : j) CollectBakedPaths(item, out);
    }
}

// A scene file that is missing or does not parse gives an empty list, not an exception, so
// HasBakedMeshes answers false for it.
std::vector<std::string> BakedPaths(const std::filesystem::path& content) {
    std::ifstream in(content / GameScene);
    if (!in) return {};
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> paths;
    if (!scene.is_discarded()) CollectBakedPaths(scene, paths);
    return paths;
}

}  // namespace

bool HasBakedMeshes(const std::filesystem::path& content) { return !BakedPaths(content).empty(); }

std::vector<BakedLevel> BakeLevels(const std::filesystem::path& content, bool makeMissingFiles) {
    if (makeMissingFiles) {
        for (const std::string& path : BakedPaths(content)) {
            const std::filesystem::path file = content / path;
            // A file that exists is left as it is, even if stale.
            if (std::filesystem::exists(file)) continue;
            std::filesystem::create_directories(file.parent_path());
            // Opening the stream is what creates the file; the temporary closes it at the end of
            // the statement.
            std::ofstream(file, std::ios::binary).flush();
        }
    }
    game::RegisterGameTypes();
    auto library = std::make_shared<engine::ContentLibrary>(content);
    engine::EngineContent::LoadLayers(*library, "layers.json");
    const auto project = library->Load<engine::Template>("templates/project.json");

    // The levels build their meshes as they always did while the files are stale or empty;
    // those warnings are what this tool is run to cure, so they are not passed on.
    engine::LogCapture quiet;
    // Declared before the worlds, so it outlives each of them and progress saved below stays in
    // the temporary folder.
    engine::ScopedDataDirectory data;
    std::vector<BakedLevel> baked;
    // The true count is known only once the game scene is loaded, so 1 lets the first pass run.
    // With three levels that pass sets it to 3 and the loop goes on to indices 1 and 2.
    int levelCount = 1;
    for (int level = 0; level < levelCount; ++level) {
        BakedLevel out;
        out.level = level;
        engine::World world;
        auto& scenes = world.GetModule<engine::SceneManager>();
        scenes.SetContent(library);
        scenes.SetBuildList({{"Loading", LoadingScene}, {"Game", GameScene}});
        world.GetModule<engine::Composition>().SetProjectTemplate(*project);
        scenes.LoadSceneNow("Loading");
        if (game::SaveManager::Current() == nullptr) throw std::runtime_error("the loading scene makes no save manager");
        // Must come after the loading scene, which makes the save manager, and before the game
        // scene, which starts from the saved level.
        game::SaveManager::Current()->SetCurrentLevel(level);
        engine::Scene& scene = scenes.LoadSceneNow("Game");
        auto* levels = scene.FindFirst<game::LevelsManager>(true);
        if (levels == nullptr) throw std::runtime_error(std::string(GameScene) + " has no LevelsManager");
        levelCount = static_cast<int>(levels->Levels().size());
        engine::SceneObject* root = levels->Levels()[static_cast<std::size_t>(level)].Get();
        engine::NavMeshSurface* surface = root != nullptr ? root->GetComponent<engine::NavMeshSurface>() : nullptr;
        // Recorded for this level instead of thrown, so the remaining levels are still baked.
        if (surface == nullptr) {
            out.problem = "the level has no NavMeshSurface on its root";
            baked.push_back(std::move(out));
            continue;
        }
        out.surface = surface->Describe();
        if (surface->BakedMesh()) out.path = surface->BakedMesh()->Path();
        // A source hash of 0 means the surface has not built yet; stepping stops at the first
        // frame that changes it.
        for (int frame = 0; frame < MaxFrames && surface->LastSourceHash() == 0; ++frame) world.StepFrames(1, Frame);
        if (surface->LastSourceHash() == 0) {
            out.problem = "the level's NavMeshSurface did not build within " + std::to_string(MaxFrames) + " frames";
        } else {
            const engine::NavMeshData mesh =
                engine::NavMeshData::Bake(surface->LastSources(), world.GetModule<engine::NavigationWorld>().Settings());
            // The problem, if any, travels with the bytes, so callers must look at it before using
            // them.
            out.problem = mesh.Problem();
            out.bytes = mesh.ToBytes();
        }
        baked.push_back(std::move(out));
        world.UnloadAllScenes();
    }
    return baked;
}

}  // namespace tools
