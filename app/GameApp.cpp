#include "app/GameApp.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameRun.h"
#include "app/MainCameraCapture.h"
#include "engine/content/EngineContent.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/ContentWarmUp.h"
#include "engine/scene/SceneManager.h"
#include "game/composition/GameTypes.h"
#include "game/core/LevelsManager.h"
#include "game/scenes/LoaderManager.h"
#include "game/util/Screenshot.h"

namespace app {

namespace fs = std::filesystem;

namespace {

/// The loading screen's first load reads the game scene's files cold; a worker reads those all
/// its levels share (the screens, the player: most of them) while the rifles, the sounds and
/// the loading screen load here. Only the levels are left to the load, which knows by then
/// which one it holds.
std::shared_ptr<engine::ContentWarmUp> WarmUpGameScene(const engine::SceneManager& scenes,
                                                       std::shared_ptr<engine::ContentLibrary> library) {
#if LONGSHOT_CONTENT_THREADS
    const auto index = static_cast<std::size_t>(game::LoaderManager::GameSceneBuildIndex);
    if (scenes.BuildList().size() <= index) return nullptr;
    return std::make_shared<engine::ContentWarmUp>(std::move(library), scenes.BuildList()[index].file,
                                                   game::LevelsManager::PlanCopyHolding({}).leaveOut);
#else
    // Without threads there is nothing to read ahead with.
    (void)scenes;
    (void)library;
    return nullptr;
#endif
}

/// The warm-up of the last start, while its content lives: a process that starts the game
/// again (tests do) lets it end before registering the types its loaders are.
std::weak_ptr<engine::ContentWarmUp> lastWarmUp;

}  // namespace

GameContent GameApp::Start(engine::World& world, const fs::path& contentDir, const BuildSettings& settings) {
    if (std::shared_ptr<engine::ContentWarmUp> last = lastWarmUp.lock()) last->Join();
    game::RegisterGameTypes();
    GameContent content;
    content.library = std::make_shared<engine::ContentLibrary>(contentDir);
    engine::EngineContent::LoadLayers(*content.library, settings.layers);
    std::vector<engine::BuildListEntry> buildList;
    std::error_code missing;
    if (fs::is_regular_file(contentDir / settings.buildList, missing)) {
        buildList = engine::EngineContent::LoadBuildList(*content.library, settings.buildList);
    } else {
        for (const auto& [name, file] : settings.scenes) buildList.push_back({name, file});
    }
    auto& scenes = world.GetModule<engine::SceneManager>();
    scenes.SetContent(content.library);
    scenes.SetBuildList(std::move(buildList));
    content.warmUp = WarmUpGameScene(scenes, content.library);
    lastWarmUp = content.warmUp;
    content.projectTemplate = content.library->Load<engine::Template>(settings.projectTemplate);
    world.GetModule<engine::Composition>().SetProjectTemplate(*content.projectTemplate);
    world.PersistentScene().CreateObject("Screenshot").AddComponent<game::Screenshot>();
    MainCameraCapture::Install(world);
    scenes.LoadSceneNow(0);
    return content;
}

int GameApp::Run(const Options& options, const fs::path& executable, const BuildSettings& settings) {
    int status = 0;
    std::unique_ptr<GameRun> run = GameRun::Start(options, executable, settings, status);
    if (!run) return status;
    while (run->Frame()) run->Pace();
    return run->Stop();
}

}  // namespace app
