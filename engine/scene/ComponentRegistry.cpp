/*
 * Maps class names to component types in one mutex-guarded table, created on first use. It stores
 * the addresses of the types, not copies, so a type passed to Add must live as long as lookups go
 * on.
 */
#include "engine/scene/ComponentRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

namespace engine {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, const ComponentType*, std::less<>> types;
};
Registry& Instance() {
    static Registry registry;
    return registry;
}
}  // namespace

void ComponentRegistry::Add(const ComponentType& type) {
    Registry& r = Instance();
    std::lock_guard lock(r.mutex);
    auto [it, inserted] = r.types.emplace(type.Name(), &type);
    // The same address again changes nothing; a different type under a taken name throws and
    // leaves the first one in place.
    if (!inserted && it->second != &type) {
        throw std::logic_error("two component classes are both named '" + type.Name() + "'");
    }
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    Registry& r = Instance();
    std::lock_guard lock(r.mutex);
    auto it = r.types.find(name);
    return it == r.types.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    Registry& r = Instance();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& [name, type] : r.types) names.push_back(name);
    return names;
}

}  // namespace engine
