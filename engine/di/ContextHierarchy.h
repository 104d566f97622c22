#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

/// The objects a context's bindings take components from: a whole scene (scene contexts) or
/// one object and its descendants (object and application-wide contexts). Inactive objects
/// are always included, since a binding may name a component whose object is switched on
/// only later.
class ContextHierarchy {
public:
    /// Searches the whole of `scene`.
    void Set(Scene& scene);
    /// Searches `root` and its descendants.
    void Set(SceneObject& root);

    /// True when a hierarchy was given and (for an object) it has not been destroyed.
    bool IsSet() const { return _scene != nullptr || Root() != nullptr; }
    /// The scene searched, or the scene of the root object; nullptr when there is none.
    Scene* GetScene() const;
    /// The root object searched, nullptr for a scene hierarchy or a destroyed root.
    SceneObject* Root() const { return _rootAnchor && _rootAnchor->target != nullptr ? _root : nullptr; }
    /// "scene 'Level'" or "'Enemy' and its children", for messages.
    std::string Describe() const;

    /// Every T in the hierarchy, depth first, inactive objects included.
    template <class T>
    std::vector<T*> FindAll() const {
        if (_scene != nullptr) return _scene->FindAll<T>(true);
        if (SceneObject* root = Root()) return root->GetComponentsInChildren<T>(true);
        return {};
    }
    /// The first T in the hierarchy, depth first, inactive objects included; nullptr if none.
    template <class T>
    T* FindFirst() const {
        if (_scene != nullptr) return _scene->FindFirst<T>(true);
        if (SceneObject* root = Root()) return root->GetComponentInChildren<T>(true);
        return nullptr;
    }

private:
    Scene* _scene = nullptr;
    SceneObject* _root = nullptr;
    // The root may be destroyed while the container lives on (the persistent scene goes
    // before the application-wide container); the anchor tells.
    std::shared_ptr<detail::ObjectAnchor> _rootAnchor;
};

}  // namespace engine
