#pragma once

#include <memory>
#include <string>

#include "engine/core/SceneObject.h"

namespace engine {

/// An object hierarchy kept outside every scene, to be cloned with World::Instantiate.
/// Its components never run; the clones get fresh components with the same editor fields.
class Template {
public:
    /// An empty template whose root object has the given name.
    explicit Template(std::string rootName) : _root(std::make_unique<SceneObject>(std::move(rootName))) {}
    /// Wraps an already built detached hierarchy.
    explicit Template(std::unique_ptr<SceneObject> root) : _root(std::move(root)) {}

    /// The template's root object, to build on or to read.
    SceneObject& Root() const { return *_root; }

private:
    std::unique_ptr<SceneObject> _root;
};

}  // namespace engine
