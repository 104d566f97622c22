#include "engine/core/SceneObject.h"

#include <stdexcept>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(std::string name) : _name(std::move(name)), _transform(*this) {}

SceneObject::~SceneObject() {
    // Children first, then components, so nothing sees a half-destroyed parent.
    while (!_children.empty()) _children.pop_back();
    while (!_components.empty()) _components.pop_back();
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        throw std::out_of_range("layer " + std::to_string(layer) + " of '" + Path() + "' is outside 0..31");
    }
    _layer = layer;
}

std::string SceneObject::Path() const {
    return _parent != nullptr ? _parent->Path() + "/" + _name : _name;
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (!o->_activeSelf) return false;
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active == _activeSelf) return;
    const bool wasActive = ActiveInHierarchy();
    _activeSelf = active;
    if (!IsLive()) return;
    const bool nowActive = ActiveInHierarchy();
    World& world = _scene->GetWorld();
    if (!wasActive && nowActive) {
        world.BringToLife(*this);
    } else if (wasActive && !nowActive) {
        world.PutToSleep(*this);
    }
}

bool SceneObject::IsBeingDestroyed() const {
    for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
        if (o->_pendingDestroy) return true;
    }
    return false;
}

SceneObject& SceneObject::CreateChild(std::string name) {
    auto child = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *child;
    child->_parent = this;
    child->_scene = _scene;
    _children.push_back(std::move(child));
    if (ref.IsLive() && ref.ActiveInHierarchy()) _scene->GetWorld().BringToLife(ref);
    return ref;
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
    if (component == nullptr) throw std::invalid_argument("cannot add an empty component to '" + Path() + "'");
    if (component->_owner != nullptr) throw std::logic_error("component is already attached to another object");
    component->_owner = this;
    Component& ref = *component;
    _components.push_back(std::move(component));
    if (IsLive() && ActiveInHierarchy()) _scene->GetWorld().CreateAndEnable(ref);
    return ref;
}

bool SceneObject::IsLive() const { return _scene != nullptr && _scene->IsAwake(); }

}  // namespace engine
