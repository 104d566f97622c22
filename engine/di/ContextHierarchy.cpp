/*
 * Holds either a scene or a root object, never both: each setter clears the other's fields, so
 * lookups can test the scene first and otherwise trust the root only while its anchor still has a
 * target.
 */
#include "engine/di/ContextHierarchy.h"

namespace engine {

void ContextHierarchy::Set(Scene& scene) {
    _scene = &scene;
    _root = nullptr;
    _rootAnchor.reset();
}

void ContextHierarchy::Set(SceneObject& root) {
    _scene = nullptr;
    _root = &root;
    _rootAnchor = root.Anchor();
}

Scene* ContextHierarchy::GetScene() const {
    if (_scene != nullptr) return _scene;
    SceneObject* root = Root();
    return root != nullptr ? root->GetScene() : nullptr;
}

std::string ContextHierarchy::Describe() const {
    if (_scene != nullptr) return "scene '" + _scene->Name() + "'";
    if (SceneObject* root = Root()) return "'" + root->Path() + "' and its children";
    return "no hierarchy";
}

}  // namespace engine
