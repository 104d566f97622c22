// The content loader on any bytes: as every kind of file it reads. Its promises: the only
// error that comes out is a content error, and that error names the file it was loading;
// a refused layer table changes no layer.

#include <array>
#include <string>

#include "FuzzHarness.h"
#include "FuzzSupport.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/scene/AssetRegistry.h"
#include "engine/scene/ContentLibrary.h"

namespace fuzz {

namespace {

std::array<std::string, engine::PhysicsLayers::Count> LayerNames() {
    std::array<std::string, engine::PhysicsLayers::Count> names;
    for (int i = 0; i < engine::PhysicsLayers::Count; ++i) names[static_cast<std::size_t>(i)] = engine::PhysicsLayers::NameOf(i);
    return names;
}

/// Runs `load`; a content error must name the input file.
template <class F>
void LoadAs(const char* kind, F&& load) {
    try {
        load();
    } catch (const engine::ContentError& error) {
        const std::string message = error.what();
        Check(message.find(FuzzContent::InputPath) != std::string::npos,
              std::string("loading it as ") + kind + ", the error does not name the file: " + message.substr(0, 300));
    }
}

}  // namespace

void ContentFiles(std::span<const std::uint8_t> input) {
    FuzzContent::WriteInput(input);
    engine::ContentLibrary content(FuzzContent::Root());
    engine::EngineContent::LoadLayers(content, "layers.json");

    LoadAs("a scene", [&] { (void)content.LoadScene(FuzzContent::InputPath); });
    LoadAs("a template", [&] { (void)content.Load<engine::Template>(FuzzContent::InputPath); });
    LoadAs("an animator controller", [&] { (void)content.Load<engine::AnimatorController>(FuzzContent::InputPath); });
    for (const char* name : {"RootConfig", "SoundConfig", "WeaponConfig", "Material"}) {
        const engine::ConfigAssetRegistry::Entry* entry = engine::ConfigAssetRegistry::Find(std::string_view(name));
        Check(entry != nullptr, std::string("the config asset class ") + name + " is not registered");
        LoadAs(name, [&] { (void)content.LoadAsset(entry->type, FuzzContent::InputPath); });
    }

    const auto before = LayerNames();
    LoadAs("a layer table", [&] {
        try {
            engine::EngineContent::LoadLayers(content, FuzzContent::InputPath);
        } catch (const engine::ContentError&) {
            Check(LayerNames() == before, "a refused layer table changed the layers");
            throw;
        }
    });
    engine::EngineContent::LoadLayers(content, "layers.json");
}

}  // namespace fuzz
