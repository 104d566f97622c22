#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class SceneObject;

/// The owned, ordered objects of one place in the hierarchy: an object's children or a
/// scene's roots. Each object keeps its slot in the list, so taking it out costs O(1): its
/// place stays empty until the list is next read, and then every empty place closes at once,
/// the rest keeping their order. A frame that destroys thousands of siblings so costs linear
/// time, not the quadratic time of erasing them one by one.
class ObjectList {
public:
    ObjectList() = default;
    ~ObjectList();
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    /// The objects in order, with no empty places.
    const std::vector<std::unique_ptr<SceneObject>>& Items() const {
        if (_holes > 0) Close();
        return _items;
    }
    /// Number of objects.
    std::size_t Size() const { return Items().size(); }
    /// True when the list holds no object.
    bool Empty() const { return Items().empty(); }
    /// Object `index` in order (no bounds check).
    SceneObject& operator[](std::size_t index) const { return *Items()[index]; }
    /// The last object (the list must not be empty).
    SceneObject& Back() const { return *Items().back(); }

    /// Appends an object, which takes the last slot.
    void PushBack(std::unique_ptr<SceneObject> object);
    /// Takes `object` out, or returns nullptr when it is not in this list.
    std::unique_ptr<SceneObject> Take(SceneObject& object);
    /// Destroys the last object.
    void PopBack();
    /// Makes room for `count` objects in all, so that appending up to that many allocates nothing.
    void Reserve(std::size_t count) { _items.reserve(count); }

private:
    void Close() const;
    void TrimBack();

    mutable std::vector<std::unique_ptr<SceneObject>> _items;
    mutable std::size_t _holes = 0;
};

}  // namespace engine
