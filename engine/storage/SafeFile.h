#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// File operations that never leave a half-written file and never delete one.
class SafeFile {
public:
    /// Replaces the file at `path` with `bytes`, atomically: the bytes go to a new file beside
    /// it, which is flushed to the disk and renamed over the target, and then the directory is
    /// flushed too. A crash at any point leaves either the old content or the new one.
    /// Throws std::runtime_error naming the path and the system's reason on failure; the old
    /// file is then untouched and the temporary file removed. The parent directory must exist.
    /// Only a regular file (or a link to one) is replaced: a path naming a device, a FIFO, a
    /// socket or a folder throws and is left as it is.
    /// A successful write also removes the temporary files of earlier writes to the same path
    /// that were stopped part-way (a killed process leaves one behind).
    /// What a file that is not a regular one is ("a folder", "a FIFO"...), for messages;
    /// `mode` is a stat's st_mode.
    static std::string KindOf(mode_t mode);
    static void WriteAtomically(const std::filesystem::path& path, std::string_view bytes);

    /// The whole content of the file at `path`, or nothing when there is no such file
    /// (including when a parent is not a directory). Throws std::runtime_error naming the path
    /// when the file exists but cannot be read, or is not a regular file (a FIFO, a device: it
    /// is never opened in a way that waits).
    static std::optional<std::string> Read(const std::filesystem::path& path);

    /// Moves the file at `path` out of the way, to a name beside it that nothing uses yet,
    /// made of the old name, `reason` and the local time, e.g.
    /// "prefs.json.unreadable-20261223-171502", with "-2", "-3"... added when taken. Keeps
    /// every byte and never replaces another file. Returns the new path. Throws
    /// std::runtime_error naming the path when the file cannot be moved.
    static std::filesystem::path SetAside(const std::filesystem::path& path, std::string_view reason);
};

}  // namespace engine
