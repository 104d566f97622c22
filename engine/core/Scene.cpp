/*
 * Owns a scene's root objects and finds objects by path. CreateObject goes through Adopt, which
 * marks the whole hierarchy with this scene, stores it, then has the World start it if the scene
 * is already awake. DetachRoot hands ownership back out and leaves the scene pointers as they
 * were.
 */
#include "engine/core/Scene.h"

#include <atomic>
#include <stdexcept>

#include "engine/core/World.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> g_lastSceneSerial{0};
}  // namespace

Scene::Scene(World& world, std::string name, int buildIndex)
    : _world(world),
      _name(std::move(name)),
      _buildIndex(buildIndex),
      _serial(g_lastSceneSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name) {
    return Adopt(std::make_unique<SceneObject>(std::move(name)));
}

void Scene::ReserveRoots(std::size_t count) {
    _rootsPromised += count;
    // Promises add up: with 10 roots, calls for 5 and then 3 reserve 15 and then 18 places.
    _roots.Reserve(_roots.Size() + _rootsPromised);
}

SceneObject& Scene::Adopt(std::unique_ptr<SceneObject> object) {
    if (object == nullptr) throw std::invalid_argument("cannot add an empty object to scene '" + _name + "'");
    if (object->_parent != nullptr) throw std::logic_error("only root objects can be added to a scene");
    SceneObject& ref = *object;
    SetSceneRecursive(ref);
    _roots.PushBack(std::move(object));
    // Comes last, so that components starting up find the scene pointers set and the object among
    // the roots.
    if (_awake && ref.ActiveInHierarchy()) _world.BringToLife(ref);
    return ref;
}

SceneObject* Scene::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& root : _roots.Items()) {
        if (root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        // Root names may repeat: when the rest of the path is not found under this root, the
        // search goes on to the next.
        if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) return &t->Owner();
    }
    return nullptr;
}

void Scene::DetachRoot(SceneObject& object, std::unique_ptr<SceneObject>& out) {
    out = _roots.Take(object);
    if (out != nullptr) return;
    throw std::logic_error("'" + object.Path() + "' is not a root of scene '" + _name + "'");
}

void Scene::SetSceneRecursive(SceneObject& object) {
    object._scene = this;
    for (const auto& child : object._children.Items()) SetSceneRecursive(*child);
}

}  // namespace engine
