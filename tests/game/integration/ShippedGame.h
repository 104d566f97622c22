// The shipped content under content/, loaded as the game loads it, for tests that start one of
// its levels the way a player does with that level saved.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/content/EngineContent.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/SceneManager.h"
#include "game/composition/GameTypes.h"
#include "game/progression/SaveManager.h"

namespace shipped_game {

inline const std::filesystem::path kSource = std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "..";

struct ShippedGame {
    std::shared_ptr<engine::ContentLibrary> content;
    std::shared_ptr<engine::Template> projectTemplate;

    ShippedGame() {
        game::RegisterGameTypes();
        content = std::make_shared<engine::ContentLibrary>(kSource / "content");
        engine::EngineContent::LoadLayers(*content, "layers.json");
        projectTemplate = content->Load<engine::Template>("templates/project.json");
    }

    /// Composes `world` as the game starts: the loading scene, then the game scene with `level`
    /// (0 is the first) saved as the one to play. Null if the loading scene made no save manager.
    engine::Scene* StartLevel(engine::World& world, int level) const {
        auto& manager = world.GetModule<engine::SceneManager>();
        manager.SetContent(content);
        manager.SetBuildList({{"Loading", "scenes/loading.json"}, {"Game", "scenes/game.json"}});
        world.GetModule<engine::Composition>().SetProjectTemplate(*projectTemplate);
        manager.LoadSceneNow("Loading");
        if (game::SaveManager::Current() == nullptr) return nullptr;
        game::SaveManager::Current()->SetCurrentLevel(level);
        return &manager.LoadSceneNow("Game");
    }
};

}  // namespace shipped_game
