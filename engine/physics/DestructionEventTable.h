#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DestructionEventReceiver;
class SceneObject;

/// The operations of one component class that destruction-kit events may call, by name.
/// Built once per class (see DestructionEventReceiverOf) and only read afterwards, so
/// dispatch allocates nothing.
class DestructionEventTable {
public:
    /// Calls one operation on a receiver of the class the table was built for, with the
    /// scene object of the piece the event is about.
    using Invoker = std::function<void(DestructionEventReceiver& receiver, SceneObject& piece)>;

    /// Registers `invoker` under `operation`, replacing an earlier one of the same name.
    void Add(std::string operation, Invoker invoker);
    /// The invoker registered under `operation`, or nullptr.
    const Invoker* Find(std::string_view operation) const;
    /// Number of registered operations.
    std::size_t Size() const { return _entries.size(); }

private:
    struct Entry {
        std::string operation;
        Invoker invoke;
    };
    // A class answers to a handful of names: a flat scan is cheapest.
    std::vector<Entry> _entries;
};

}  // namespace engine
