#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

/// A scene read from its file and built, but not yet in the world: detached root objects
/// whose components have not run. Activation moves them into a new Scene.
struct PreparedScene {
    std::string name;                                  ///< the scene's name
    std::string file;                                  ///< its file under the content folder
    std::vector<std::unique_ptr<SceneObject>> roots;  ///< the built root objects, in file order
};

}  // namespace engine
