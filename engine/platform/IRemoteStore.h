#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Where the save library hands on records that should outlive the device: a cloud service
/// on a phone, a local outbox on the desktop, a recorder in tests. The store keeps the latest
/// copy of each key; a push replaces the previous one.
class IRemoteStore {
public:
    virtual ~IRemoteStore() = default;

    /// Hands on `json`, the whole record stored under `key` (letters, digits, '_' and '-').
    /// Throws std::invalid_argument for a key the store cannot hold and std::runtime_error
    /// when the record could not be handed on; the caller's own copy is unaffected either way.
    virtual void Push(const std::string& key, std::string_view json) = 0;
};

}  // namespace engine
