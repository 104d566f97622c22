#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class World;

/// A set of root objects loaded together, with a name. A scene is either building
/// (objects exist, no component has been created: this is when a composition step can
/// inject them) or awake (its active objects' components have run their creation steps
/// and take part in the frame).
class Scene {
public:
    Scene(World& world, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene's name.
    const std::string& Name() const { return _name; }
    /// Index in the build list, or -1 for scenes made at run time.
    int BuildIndex() const { return _buildIndex; }
    /// This scene's number: scenes are numbered 1, 2, 3... in the order they are made. Tells
    /// one load of a scene from the next, where an address would not (a new scene can take
    /// the memory of the one it replaced).
    std::uint64_t Serial() const { return _serial; }
    /// The world the scene belongs to.
    World& GetWorld() const { return _world; }
    /// True once the scene's objects have been brought to life.
    bool IsAwake() const { return _awake; }

    /// Makes a new root object (active, identity placement).
    SceneObject& CreateObject(std::string name);
    /// Moves a detached object (and its hierarchy) in as a root.
    SceneObject& Adopt(std::unique_ptr<SceneObject> object);
    /// Makes room for `count` more roots than this scene has, on top of the room earlier calls
    /// made, so that objects that come to its root in play (a ragdoll, a dropped weapon, a
    /// pooled bullet's first flight) add them without allocating.
    void ReserveRoots(std::size_t count);
    /// The root objects in order.
    const std::vector<std::unique_ptr<SceneObject>>& RootObjects() const { return _roots.Items(); }
    /// A root object by name, or by slash-separated path below a root; nullptr if none.
    SceneObject* Find(std::string_view path) const;

    /// Every T in the scene, depth first over the roots in order.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& root : _roots.Items()) {
            auto found = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), found.begin(), found.end());
        }
        return out;
    }
    /// The same into `out` (cleared first), so a caller can keep its storage from call to call.
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (const auto& root : _roots.Items()) root->AppendComponentsInChildren(out, includeInactive);
    }
    /// The first T in the scene, or nullptr.
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (const auto& root : _roots.Items()) {
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }

private:
    friend class World;
    friend class Transform;
    friend class SceneObject;

    void DetachRoot(SceneObject& object, std::unique_ptr<SceneObject>& out);
    void SetSceneRecursive(SceneObject& object);

    World& _world;
    std::string _name;
    int _buildIndex;
    std::uint64_t _serial;
    bool _awake = false;
    ObjectList _roots;
    std::size_t _rootsPromised = 0;  // room asked for by ReserveRoots
};

}  // namespace engine
