#pragma once

#include <string>
#include <utility>

#include "engine/physics/DestructionEventReceiver.h"
#include "engine/physics/DestructionEventTable.h"

namespace engine {

class SceneObject;

/// What a component class fills in its static `DescribeDestructionEvents`: the operations
/// a kit's events may call on it by name. An operation takes the piece's scene object, or
/// nothing.
template <class C>
class DestructionEventSet {
public:
    /// Registers into `table`.
    explicit DestructionEventSet(DestructionEventTable& table) : _table(table) {}

    /// Answers `operation` by calling `method(the piece's scene object)`.
    DestructionEventSet& On(std::string operation, void (C::*method)(SceneObject&)) {
        _table.Add(std::move(operation),
                   [method](DestructionEventReceiver& r, SceneObject& piece) { (Self(r).*method)(piece); });
        return *this;
    }
    /// Answers `operation` by calling `method()`.
    DestructionEventSet& On(std::string operation, void (C::*method)()) {
        _table.Add(std::move(operation), [method](DestructionEventReceiver& r, SceneObject&) { (Self(r).*method)(); });
        return *this;
    }

private:
    static C& Self(DestructionEventReceiver& receiver) { return static_cast<C&>(receiver); }

    DestructionEventTable& _table;
};

}  // namespace engine
