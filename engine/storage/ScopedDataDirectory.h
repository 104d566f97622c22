#pragma once

#include <filesystem>
#include <optional>

namespace engine {

/// A fresh, empty temporary data directory for as long as it lives: it becomes the
/// DataDirectory override (and the default key-value store is reopened in it), and on
/// destruction the previous override comes back and the directory is removed with
/// everything in it. For tests, which must never touch the player's real data. Nests.
class ScopedDataDirectory {
public:
    /// Makes a new directory under the system's temporary directory and switches to it.
    /// Throws std::runtime_error when it cannot be made.
    ScopedDataDirectory();
    ~ScopedDataDirectory();
    ScopedDataDirectory(const ScopedDataDirectory&) = delete;
    ScopedDataDirectory& operator=(const ScopedDataDirectory&) = delete;

    /// The temporary directory (absolute).
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
    std::optional<std::filesystem::path> _previousOverride;
};

}  // namespace engine
