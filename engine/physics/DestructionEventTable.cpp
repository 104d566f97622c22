/*
 * Keeps operations as a flat list searched by name. Add overwrites an entry of the same name, so a
 * name occurs at most once and Find can stop at its first match.
 */
#include "engine/physics/DestructionEventTable.h"

#include <utility>

namespace engine {

void DestructionEventTable::Add(std::string operation, Invoker invoker) {
    for (Entry& entry : _entries) {
        if (entry.operation == operation) {
            entry.invoke = std::move(invoker);
            return;
        }
    }
    _entries.push_back(Entry{std::move(operation), std::move(invoker)});
}

const DestructionEventTable::Invoker* DestructionEventTable::Find(std::string_view operation) const {
    for (const Entry& entry : _entries) {
        if (entry.operation == operation) return &entry.invoke;
    }
    return nullptr;
}

}  // namespace engine
