#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/AnalyticsValue.h"

namespace engine {

/// The parameters of one event: string keys to values, kept in the order they were added,
/// because the order is part of what the analytics service shows.
class AnalyticsParams {
public:
    /// One key and its value.
    using Entry = std::pair<std::string, AnalyticsValue>;

    AnalyticsParams() = default;
    /// Parameters from a list, in its order (a repeated key keeps its first place).
    AnalyticsParams(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) Add(e.first, e.second);
    }

    // --- Building ------------------------------------------------------------------------
    /// Adds `key` with `value` at the end; a key already present keeps its place and takes
    /// the new value, as in a dictionary.
    AnalyticsParams& Add(std::string key, AnalyticsValue value) {
        for (Entry& e : _entries) {
            if (e.first == key) {
                e.second = std::move(value);
                return *this;
            }
        }
        _entries.emplace_back(std::move(key), std::move(value));
        return *this;
    }

    // --- Reading -------------------------------------------------------------------------
    /// Every entry in insertion order.
    const std::vector<Entry>& Entries() const { return _entries; }
    /// The value under `key`, or nullptr.
    const AnalyticsValue* Find(const std::string& key) const {
        for (const Entry& e : _entries) {
            if (e.first == key) return &e.second;
        }
        return nullptr;
    }
    /// The keys in insertion order.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        keys.reserve(_entries.size());
        for (const Entry& e : _entries) keys.push_back(e.first);
        return keys;
    }
    /// Number of entries.
    std::size_t Size() const { return _entries.size(); }
    /// True when there is no entry.
    bool Empty() const { return _entries.empty(); }
    /// Iteration over the entries in order.
    std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return _entries.end(); }

    /// Equal when the same keys hold the same values in the same order.
    friend bool operator==(const AnalyticsParams& a, const AnalyticsParams& b) { return a._entries == b._entries; }

private:
    std::vector<Entry> _entries;
};

}  // namespace engine
