/*
 * Builds and changes object hierarchies, keeping parent, scene and ownership links in step with
 * what runs. Creating, adopting, attaching and switching the active flag each record the change
 * first, then call the world if the scene is awake and the object's active state calls for it.
 * Clone works apart from this: it builds a detached copy with no scene, which stays dormant until
 * it is placed.
 */
#include "engine/core/SceneObject.h"

#include <stdexcept>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(std::string name) : _name(std::move(name)), _transform(*this) {}

// Both loops remove from the back, so the last in each list goes first.
SceneObject::~SceneObject() {
    // Children first, then components, so nothing sees a half-destroyed parent.
    while (!_children.Empty()) _children.PopBack();
    while (!_components.empty()) _components.pop_back();
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        throw std::out_of_range("layer " + std::to_string(layer) + " of '" + Path() + "' is outside 0..31");
    }
    _layer = layer;
}

std::string SceneObject::Path() const {
    // Recurses up to the root: C under B under A gives "A/B/C".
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
    // Read before the flag changes, since the world is told only about a real change: under an
    // inactive parent both readings are false and nothing runs.
    const bool wasActive = ActiveInHierarchy();
    _activeSelf = active;
    // Outside an awake scene the flag is only stored.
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
        // A mark on an ancestor counts, since the ancestor owns everything below it.
        if (o->_pendingDestroy) return true;
    }
    return false;
}

SceneObject& SceneObject::CreateChild(std::string name) {
    auto child = std::make_unique<SceneObject>(std::move(name));
    SceneObject& ref = *child;
    child->_parent = this;
    child->_scene = _scene;
    _children.PushBack(std::move(child));
    if (ref.IsLive() && ref.ActiveInHierarchy()) _scene->GetWorld().BringToLife(ref);
    return ref;
}

SceneObject& SceneObject::AdoptChild(std::unique_ptr<SceneObject> child) {
    if (child == nullptr) throw std::invalid_argument("cannot adopt an empty object under '" + Path() + "'");
    // A root has no parent but does have a scene, so both are tested.
    if (child->_parent != nullptr || child->_scene != nullptr) {
        throw std::logic_error("'" + child->Path() + "' already has a place; only detached objects can be adopted");
    }
    SceneObject& ref = *child;
    child->_parent = this;
    child->_transform.Invalidate();
    _children.PushBack(std::move(child));
    if (_scene != nullptr) {
        // A lambda cannot name itself, so it receives itself as an argument. The whole hierarchy
        // must know its scene before anything in it comes to life.
        auto assign = [this](SceneObject& o, auto& self) -> void {
            o._scene = _scene;
            for (auto& c : o._children.Items()) self(*c, self);
        };
        assign(ref, assign);
        if (ref.IsLive() && ref.ActiveInHierarchy()) _scene->GetWorld().BringToLife(ref);
    }
    return ref;
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
    if (component == nullptr) throw std::invalid_argument("cannot add an empty component to '" + Path() + "'");
    if (component->_owner != nullptr) throw std::logic_error("component is already attached to another object");
    component->_owner = this;
    Component& ref = *component;
    _components.push_back(std::move(component));
    // Otherwise the component just stays attached, without its creation step.
    if (IsLive() && ActiveInHierarchy()) _scene->GetWorld().CreateAndEnable(ref);
    return ref;
}

namespace {

// What a clone needs only while it is made: kept per thread and cleared rather than freed,
// so cloning the same template again (a bullet every shot) allocates only the copy itself.
struct CloneScratch {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> components;
    std::vector<std::pair<const SceneObject*, SceneObject*>> objects;
    bool busy = false;
};

}  // namespace

std::unique_ptr<SceneObject> SceneObject::Clone() const {
    thread_local CloneScratch shared;
    // A clone made while another is under way (from a component's constructor or a field's
    // copy) gets scratch storage of its own.
    CloneScratch local;
    CloneScratch& scratch = shared.busy ? local : shared;
    scratch.busy = true;
    scratch.map.clear();
    scratch.components.clear();
    scratch.objects.clear();
    // Runs on exceptions too, so a failed copy neither leaves the scratch busy nor keeps pointers
    // to objects that are gone.
    struct Release {
        CloneScratch& s;
        ~Release() {
            s.map.clear();
            s.components.clear();
            s.objects.clear();
            s.busy = false;
        }
    } release{scratch};
    CloneMap& map = scratch.map;
    auto& components = scratch.components;
    auto& objects = scratch.objects;

    // Objects and blank components first, then the fields, so that references between any
    // two parts of the clone can be pointed into it.
    auto build = [&](const SceneObject& source, auto& self) -> std::unique_ptr<SceneObject> {
        auto copy = std::make_unique<SceneObject>(source._name);
        copy->_tag = source._tag;
        copy->_layer = source._layer;
        copy->_transform.SetLocalPosition(source._transform.LocalPosition());
        copy->_transform.SetLocalRotation(source._transform.LocalRotation());
        copy->_transform.SetLocalScale(source._transform.LocalScale());
        map.Add(&source, copy.get());
        objects.emplace_back(&source, copy.get());
        copy->_components.reserve(source._components.size());
        for (const auto& component : source._components) {
            // Left out of the map as well, so the field copiers find no counterpart for it.
            if (component->_pendingDestroy) continue;
            std::unique_ptr<Component> fresh = component->Type().Create();
            fresh->_enabled = component->_enabled;
            fresh->_owner = copy.get();
            map.Add(component.get(), fresh.get());
            components.emplace_back(component.get(), fresh.get());
            copy->_components.push_back(std::move(fresh));
        }
        for (const auto& child : source._children.Items()) {
            auto childCopy = self(*child, self);
            childCopy->_parent = copy.get();
            copy->_children.PushBack(std::move(childCopy));
        }
        return copy;
    };
    std::unique_ptr<SceneObject> clone = build(*this, build);
    // The map is complete only now: if A refers to its child B, copying A's fields during the
    // build would come before B's copy existed.
    for (auto& [source, target] : components) {
        const ComponentType& type = source->Type();
        for (const FieldInfo& field : type.Fields()) field.copy(type.Self(*target), type.Self(*source), map);
    }
    // Sets the flag directly, as the copy has no scene and so nothing to wake or put to sleep;
    // until here each copied object has the default, active.
    for (auto& [source, target] : objects) target->_activeSelf = source->_activeSelf;
    return clone;
}

// False for a detached object and for one in a scene still being built; a true result also tells
// callers that _scene is not null.
bool SceneObject::IsLive() const { return _scene != nullptr && _scene->IsAwake(); }

}  // namespace engine
