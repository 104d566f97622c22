/*
 * Keeps two process-wide tables, one from C++ type to loader function and one from class name to
 * config asset class, each behind its own mutex. Lookups return pointers into the tables that are
 * used after the lock is released; std::map keeps its nodes in place, so later additions do not
 * move them.
 */
#include "engine/scene/AssetRegistry.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace engine {

namespace {

struct Loaders {
    std::mutex mutex;
    std::map<std::type_index, std::pair<std::string, AssetRegistry::Loader>> byType;
};
Loaders& LoaderTable() {
    static Loaders table;
    return table;
}

struct Configs {
    std::mutex mutex;
    std::map<std::string, ConfigAssetRegistry::Entry, std::less<>> byName;
};
Configs& ConfigTable() {
    static Configs table;
    return table;
}

}  // namespace

void AssetRegistry::Add(std::type_index type, std::string typeName, Loader loader) {
    Loaders& t = LoaderTable();
    std::lock_guard lock(t.mutex);
    // Replacing assigns into the existing node, so a pointer returned earlier by Find then refers
    // to the new loader.
    t.byType.insert_or_assign(type, std::make_pair(std::move(typeName), std::move(loader)));
}

const AssetRegistry::Loader* AssetRegistry::Find(std::type_index type) {
    Loaders& t = LoaderTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : &it->second.second;
}

std::string AssetRegistry::NameOf(std::type_index type) {
    {
        // This block releases the loader lock before the config table is locked, so the two
        // mutexes are not held together.
        Loaders& t = LoaderTable();
        std::lock_guard lock(t.mutex);
        if (auto it = t.byType.find(type); it != t.byType.end()) return it->second.first;
    }
    if (const auto* entry = ConfigAssetRegistry::Find(type)) return entry->name;
    return type.name();
}

void ConfigAssetRegistry::Add(Entry entry) {
    Configs& t = ConfigTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(entry.name);
    // Registering the same class again keeps the first entry, so pointers already handed out stay
    // valid.
    if (it != t.byName.end()) {
        if (it->second.type != entry.type) throw std::logic_error("two config asset classes are both named '" + entry.name + "'");
        return;
    }
    std::string name = entry.name;
    t.byName.emplace(std::move(name), std::move(entry));
}

const ConfigAssetRegistry::Entry* ConfigAssetRegistry::Find(std::string_view name) {
    Configs& t = ConfigTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : &it->second;
}

const ConfigAssetRegistry::Entry* ConfigAssetRegistry::Find(std::type_index type) {
    Configs& t = ConfigTable();
    std::lock_guard lock(t.mutex);
    // The table is keyed by name, so a type needs a scan; one registered under two names yields
    // the alphabetically first.
    for (const auto& [name, entry] : t.byName) {
        if (entry.type == type) return &entry;
    }
    return nullptr;
}

}  // namespace engine
