#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/IRemoteStore.h"

namespace engine {

/// A remote store that keeps every push in memory, for tests that count or read what was
/// handed on. It can also be told to fail, to check that callers survive a failing store.
class RecordingRemoteStore final : public IRemoteStore {
public:
    /// One push, as it arrived.
    struct PushedRecord {
        std::string key;   ///< the record's key
        std::string json;  ///< the record's text
    };

    // --- IRemoteStore ------------------------------------------------------------------
    /// Records the push, or throws std::runtime_error (recording nothing) while failing.
    void Push(const std::string& key, std::string_view json) override;

    // --- What was pushed ---------------------------------------------------------------
    /// Every push so far, oldest first.
    const std::vector<PushedRecord>& Pushes() const { return _pushes; }
    /// Number of pushes so far under `key`.
    std::size_t CountFor(std::string_view key) const;
    /// The text of the latest push under `key`, or nothing.
    std::optional<std::string> Latest(std::string_view key) const;
    /// Forgets every push.
    void Clear() { _pushes.clear(); }

    // --- Failure -----------------------------------------------------------------------
    /// While true, every push throws std::runtime_error.
    void SetFailing(bool failing) { _failing = failing; }

private:
    std::vector<PushedRecord> _pushes;
    bool _failing = false;
};

}  // namespace engine
