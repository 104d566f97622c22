/*
 * Keeps owned objects in order while letting one leave in constant time: Take empties a slot and
 * counts a hole, and Close packs the rest before the next read. Throughout, a listed object's
 * _slot equals its index, holes included.
 */
#include "engine/core/ObjectList.h"

#include "engine/core/SceneObject.h"

namespace engine {

ObjectList::~ObjectList() = default;

void ObjectList::PushBack(std::unique_ptr<SceneObject> object) {
    object->_slot = _items.size();
    _items.push_back(std::move(object));
}

std::unique_ptr<SceneObject> ObjectList::Take(SceneObject& object) {
    const std::size_t slot = object._slot;
    // An object of another list can hold a slot number valid here, so the pointer is compared too;
    // NoSlot fails the size test.
    if (slot >= _items.size() || _items[slot].get() != &object) return nullptr;
    std::unique_ptr<SceneObject> taken = std::move(_items[slot]);
    taken->_slot = SceneObject::NoSlot;
    if (slot + 1 == _items.size()) {
        _items.pop_back();
        TrimBack();
    } else {
        ++_holes;
    }
    return taken;
}

void ObjectList::PopBack() {
    Close();
    _items.pop_back();
}

void ObjectList::TrimBack() {
    // Places left empty at the end close at no cost (objects leaving from the back, as a
    // scene's roots do when it unloads).
    while (_holes > 0 && !_items.empty() && _items.back() == nullptr) {
        _items.pop_back();
        --_holes;
    }
}

void ObjectList::Close() const {
    if (_holes == 0) return;
    // [A, empty, C] becomes [A, C]: C gets slot 1 and resize drops the tail.
    std::size_t out = 0;
    for (std::size_t i = 0; i < _items.size(); ++i) {
        if (_items[i] == nullptr) continue;
        _items[i]->_slot = out;
        if (out != i) _items[out] = std::move(_items[i]);
        ++out;
    }
    _items.resize(out);
    _holes = 0;
}

}  // namespace engine
