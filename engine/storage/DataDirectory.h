#pragma once

// The storage module is built on std and POSIX file calls: std::filesystem cannot flush a
// file or a directory to the disk, and atomic replacement needs both. The key-value file is
// JSON through nlohmann-json.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// The persistent data directory, where the key-value store, saved progress and captures
/// live. Chosen, first match wins, from:
///   1. the override set by the app (its --data-dir flag) or a test;
///   2. the environment variable LONGSHOT_DATA_DIR;
///   3. $XDG_DATA_HOME/longshot (only when XDG_DATA_HOME is an absolute path);
///   4. $HOME/.local/share/longshot.
/// Empty variables count as unset. The choice is made again on every call, so a new
/// override takes effect at once (objects that cached a path, such as the default
/// key-value store, must be reopened; see ScopedDataDirectory).
class DataDirectory {
public:
    // --- Override ----------------------------------------------------------------------
    /// Makes `path` the data directory, ahead of the environment.
    static void SetOverride(std::filesystem::path path);
    /// Drops the override, so the environment decides again.
    static void ClearOverride();
    /// The override in force, if any.
    static std::optional<std::filesystem::path> Override();

    // --- Changes -----------------------------------------------------------------------
    /// A function told of every change of the override.
    using ChangeListener = void (*)();
    /// Calls `listener` after every SetOverride and ClearOverride from now on (once however
    /// often it is added), so a process-wide object that made its home in the data directory
    /// (the default analytics client, the default social SDK) can let go of it while the old
    /// directory still exists. Main thread only.
    static void AddChangeListener(ChangeListener listener);

    // --- Resolution --------------------------------------------------------------------
    /// The data directory as an absolute path, created with its parents if missing.
    /// Throws std::runtime_error naming the path when it cannot be created, or when
    /// nothing names a directory at all (no override, no variable, no HOME).
    static std::filesystem::path Path();

    /// The data directory as Path() would choose it, as an absolute path, without creating
    /// anything. Throws std::runtime_error when nothing names a directory.
    static std::filesystem::path Resolve();

    // --- Writing -----------------------------------------------------------------------
    /// The data directory, created if missing and checked to take new files, or nothing
    /// when it cannot be made or written. Every service that writes there (saved progress,
    /// the key-value store, analytics, captures) asks this first and, given nothing, goes
    /// on without writing and without logging: the first failure for a directory logs one
    /// warning that nothing will be saved and why, and the answer is kept for the run
    /// (see Problem). A directory that works is checked once too.
    static std::optional<std::filesystem::path> Writable();
    /// Why the data directory cannot be written, as the warning said it; empty when it
    /// can or has not been checked. For the main menu to tell the player.
    static std::string Problem();
    /// Forgets what Writable() found, so the next call checks again (a new directory in
    /// tests; ScopedDataDirectory does it).
    static void ForgetCheck();
};

}  // namespace engine
