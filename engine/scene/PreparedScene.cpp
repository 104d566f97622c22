/*
 * Removes one object from a built scene that is not yet in the world: it climbs to the object's
 * root to prove membership, then detaches and destroys the subtree.
 */
#include "engine/scene/PreparedScene.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

void PreparedScene::Discard(SceneObject& object) {
    if (object._scene != nullptr) {
        throw std::logic_error("'" + object.Path() + "' is in a scene of the world; destroy it there");
    }
    const SceneObject* root = &object;
    while (root->_parent != nullptr) root = root->_parent;
    auto it = std::find_if(roots.begin(), roots.end(), [root](const auto& r) { return r.get() == root; });
    if (it == roots.end()) {
        throw std::logic_error("'" + object.Path() + "' is not part of the prepared scene '" + name + "'");
    }
    std::unique_ptr<SceneObject> owned;
    if (SceneObject* parent = object._parent) {
        owned = parent->_children.Take(object);
    } else {
        // Ownership leaves the slot before the erase, so roots no longer lists the object when it
        // is destroyed below.
        owned = std::move(*it);
        roots.erase(it);
    }
    owned.reset();
}

}  // namespace engine
