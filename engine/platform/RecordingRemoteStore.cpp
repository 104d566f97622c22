/*
 * Keeps pushes in arrival order, duplicates included, and answers queries by scanning that list.
 */
#include "engine/platform/RecordingRemoteStore.h"

#include <stdexcept>

namespace engine {

void RecordingRemoteStore::Push(const std::string& key, std::string_view json) {
    // Thrown before the list is touched, so a failed push leaves no trace.
    if (_failing) throw std::runtime_error("remote store unavailable (test failure) for '" + key + "'");
    _pushes.push_back({key, std::string(json)});
}

std::size_t RecordingRemoteStore::CountFor(std::string_view key) const {
    std::size_t count = 0;
    for (const PushedRecord& push : _pushes) {
        if (push.key == key) ++count;
    }
    return count;
}

std::optional<std::string> RecordingRemoteStore::Latest(std::string_view key) const {
    // Searched from the back, so the newest push of a key wins.
    for (auto it = _pushes.rbegin(); it != _pushes.rend(); ++it) {
        if (it->key == key) return it->json;
    }
    return std::nullopt;
}

}  // namespace engine
