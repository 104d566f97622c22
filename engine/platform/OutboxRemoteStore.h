#pragma once

// The desktop has no cloud service to push to. The outbox keeps the latest record of each key
// in a folder of the data directory, where an uploader (or a person moving a save between
// machines) finds it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/IRemoteStore.h"

namespace engine {

/// The desktop remote store: every push replaces `<folder>/<key>.json` atomically.
class OutboxRemoteStore final : public IRemoteStore {
public:
    /// Name of the outbox folder inside the data directory.
    static constexpr const char* DefaultFolderName = "outbox";

    /// An outbox in the data directory's "outbox" folder, resolved again on every call so
    /// that a changed data directory (a test's ScopedDataDirectory) takes effect at once.
    /// When the data directory cannot be written, pushes are dropped without an error
    /// (DataDirectory::Writable has warned once).
    OutboxRemoteStore() = default;
    /// An outbox in `folder`, created on the first push.
    explicit OutboxRemoteStore(std::filesystem::path folder);

    // --- IRemoteStore ------------------------------------------------------------------
    /// Writes `json` as the latest copy of `key`. Throws std::invalid_argument for an unsafe
    /// key and std::runtime_error naming the path when the folder or the file cannot be written.
    /// While the AtomicWriteQueue is on, the file is written on its thread and a failure to
    /// write it is logged as an error when it is known, instead of thrown.
    void Push(const std::string& key, std::string_view json) override;

    // --- Reading the outbox ------------------------------------------------------------
    /// The folder the records go to.
    std::filesystem::path Folder() const;
    /// The file that holds the latest copy of `key`. Throws std::invalid_argument for an
    /// unsafe key.
    std::filesystem::path FileFor(const std::string& key) const;
    /// The latest copy pushed under `key`, or nothing when none was.
    std::optional<std::string> Latest(const std::string& key) const;

    /// True for keys that are safe as file names: 1 to 64 characters, each a letter, a digit,
    /// '_' or '-'. Anything else could name a path outside the folder.
    static bool IsSafeKey(std::string_view key);

private:
    std::optional<std::filesystem::path> _folder;  // empty: follow the data directory
};

}  // namespace engine
