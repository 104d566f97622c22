#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// The operations of one component class that named events may call (animation events,
/// destruction-kit events), by name. `Receiver` is the interface the events look for on a
/// component, `Args` what an operation is called with. Built once per class (see
/// SharedEventTable) and only read afterwards, so dispatch allocates nothing.
template <class Receiver, class... Args>
class EventTable {
public:
    /// Calls one operation on a receiver of the class the table was built for.
    using Invoker = std::function<void(Receiver& receiver, Args... args)>;

    /// Registers `invoker` under `operation`, replacing an earlier one of the same name.
    void Add(std::string operation, Invoker invoker) {
        for (Entry& entry : _entries) {
            if (entry.operation == operation) {
                entry.invoke = std::move(invoker);
                return;
            }
        }
        _entries.push_back(Entry{std::move(operation), std::move(invoker)});
    }
    /// The invoker registered under `operation`, or nullptr.
    const Invoker* Find(std::string_view operation) const {
        for (const Entry& entry : _entries) {
            if (entry.operation == operation) return &entry.invoke;
        }
        return nullptr;
    }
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

/// The table of the component class `C`, built the first time it is asked for by `describe`
/// (the class's static list of its operations, filling a `Set` over the table) and shared by
/// every instance afterwards. The receiver bases (AnimationEventReceiverOf,
/// DestructionEventReceiverOf) hand it out.
template <class Table, class Set, class C>
const Table& SharedEventTable(void (*describe)(Set&)) {
    static const Table table = [describe] {
        Table built;
        Set set(built);
        describe(set);
        return built;
    }();
    return table;
}

}  // namespace engine
