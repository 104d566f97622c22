#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class Object;

namespace detail {
/// Shared between an object and every reference to it; emptied when the object dies.
struct ObjectAnchor {
    Object* target = nullptr;
};
}  // namespace detail

/// Base of everything that lives in a scene and can be referenced: scene objects and
/// components. A reference (Ref) to an Object turns empty when the object is destroyed,
/// so code can test a reference instead of keeping a dangling pointer.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// The anchor that references to this object hold.
    const std::shared_ptr<detail::ObjectAnchor>& Anchor() const { return _anchor; }

    /// This object's number: objects are numbered 1, 2, 3... in the order they are made,
    /// counted across the process. Wherever the engine orders events between objects (contact
    /// callbacks) it orders by this number, never by memory address, so the same input gives
    /// the same events in every run.
    std::uint64_t Serial() const { return _serial; }

private:
    std::shared_ptr<detail::ObjectAnchor> _anchor;
    std::uint64_t _serial;
};

}  // namespace engine
