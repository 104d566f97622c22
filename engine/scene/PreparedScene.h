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
    /// The paths of the file's objects that this copy was built without (ContentLibrary::
    /// LoadScene's leaveOut), in the order they were asked for; objects discarded since are
    /// not listed.
    std::vector<std::string> leftOut;

    /// Takes `object` (a root or a descendant of one) out of the prepared scene and destroys
    /// it with its descendants. None of its components has run, so none runs now: this may
    /// be called where the scene is prepared, off the main thread. Throws std::logic_error
    /// for an object already in a scene of the world, or not in this prepared scene.
    void Discard(SceneObject& object);
};

}  // namespace engine
