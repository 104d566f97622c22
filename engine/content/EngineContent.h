#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/SceneManager.h"

namespace engine {

class ContentLibrary;

/// Makes the engine's own authored types known to content files: every engine component
/// by class name, the asset loaders (PNG sprites and textures, WAV clips, animator
/// controllers, materials) and the layer table. Call once at start-up, before any content
/// is loaded; calling again is harmless.
class EngineContent {
public:
    /// Registers every engine component class and asset loader.
    static void RegisterAll();

    /// Reads the project's layer table (`{ "layers": { "8": "Building", ... } }`, indices 1 to
    /// 31; 0 is always "Default") into the physics layers, and lets `content` resolve layer
    /// names through it. Throws ContentError naming the file on a bad table.
    static void LoadLayers(ContentLibrary& content, std::string_view path);

    /// Reads the build list (`{ "scenes": [ { "name": "Loading", "file": "scenes/loading.json" },
    /// ... ] }`, in build-index order) for SceneManager::SetBuildList. Throws ContentError naming
    /// the file on a malformed list, a repeated name or a scene file that does not exist.
    static std::vector<BuildListEntry> LoadBuildList(ContentLibrary& content, std::string_view path);
};

}  // namespace engine
