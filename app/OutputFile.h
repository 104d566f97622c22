#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace app {

/// A file a run writes because the user named it (`--trace FILE`, `--record FILE`): opened
/// without waiting, refused when the name is something other than a file, and every write
/// checked.
///
/// A name that does not exist yet, or a regular file (emptied first), is written. Anything
/// else (a folder, a device such as /dev/null, a socket) is refused and left as it is. A FIFO
/// or a terminal is written only when `streams` is true (`--stream-outputs`), and a FIFO then
/// needs a reader already: the open never waits for one.
class OutputFile {
public:
    /// Opens `path` for writing. `flag` names the option in messages ("--trace"). Returns the
    /// file, or the message saying why it cannot be written.
    static std::variant<OutputFile, std::string> Open(const std::filesystem::path& path, std::string flag, bool streams);

    /// Why the path of a capture (`--screenshot FILE`, a script's `capture FILE`) cannot take
    /// a new picture, or empty when it can: an absent name or a regular file can (the picture
    /// replaces it atomically); anything else cannot and is never replaced.
    static std::string CaptureRefusal(const std::filesystem::path& path);

    /// The stream to write to; it stays open until Finish (or destruction).
    std::FILE* Get() const { return _file.get(); }
    /// Pushes what was written to the file and checks it got there. Returns the failure
    /// message the first time a write has failed ("--trace: cannot write F: No space left on
    /// device"), empty otherwise (and on every later call).
    std::string Check();
    /// Flushes and closes; returns a failure message not returned by Check before, or empty.
    std::string Finish();
    /// True once a write has failed.
    bool Failed() const { return _failed; }

    /// What the stream's writes to the descriptor found (kept apart from errno, which any
    /// later call may change before a failure is looked at).
    struct Sink {
        int fd = -1;
        int error = 0;  ///< the first failed write's errno, 0 while none failed
    };

private:
    OutputFile(std::FILE* file, std::unique_ptr<Sink> sink, std::filesystem::path path, std::string flag);
    std::string Failure(int error);

    std::unique_ptr<Sink> _sink;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> _file;
    std::filesystem::path _path;
    std::string _flag;
    bool _failed = false;
};

}  // namespace app
