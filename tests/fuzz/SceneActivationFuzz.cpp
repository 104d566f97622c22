// A fuzzed scene file loaded into a world the way the game loads its scenes, and run for a
// few frames when it loads. Its promises: loading refuses with a content error naming the
// file, composing refuses with an error naming the scene, and a scene that comes to life
// runs and is torn down without a fault (the sanitizers watch the rest).

#include <memory>
#include <string>

#include "FuzzHarness.h"
#include "FuzzSupport.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/Composition.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/scene/SceneManager.h"

namespace fuzz {

void SceneActivation(std::span<const std::uint8_t> input) {
    FuzzContent::WriteInput(input);
    auto content = std::make_shared<engine::ContentLibrary>(FuzzContent::Root());
    engine::EngineContent::LoadLayers(*content, "layers.json");
    const std::shared_ptr<engine::Template> project = content->Load<engine::Template>("templates/project.json");

    engine::World world;
    world.GetModule<engine::Composition>().SetProjectTemplate(*project);
    engine::SceneManager& scenes = world.GetModule<engine::SceneManager>();
    scenes.SetContent(content);
    scenes.SetBuildList({{"Fuzz", FuzzContent::InputPath}});
    try {
        scenes.LoadSceneNow("Fuzz");
    } catch (const engine::ContentError& error) {
        const std::string message = error.what();
        Check(message.find(FuzzContent::InputPath) != std::string::npos,
              "a refused scene's error does not name the file: " + message.substr(0, 300));
        return;
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        Check(message.find("scene 'Fuzz' could not be composed") != std::string::npos,
              "a scene that did not come to life says nothing of it: " + message.substr(0, 300));
        return;
    }
    Check(world.HasActiveScene() && world.ActiveScene().Name() == "Fuzz", "the loaded scene is not the active one");
    world.StepFrames(3, 1.0f / 30.0f);
}

}  // namespace fuzz
