/*
 * Opens an output the user named, wraps its descriptor in a stdio stream and turns the first
 * failed write into one message. Open checks the kind of file twice, by name and then on the
 * descriptor, before it empties anything. Where fopencookie is available the stream writes through
 * SinkWrite, which keeps the errno in the Sink, and Check and Finish prefer that value to the
 * current errno.
 */
#include "app/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/storage/SafeFile.h"

namespace app {

namespace {

#if defined(__GLIBC__) || defined(__EMSCRIPTEN__)
#define LONGSHOT_OUTPUT_COOKIE 1
// The stream writes through these, so that the reason of a failed write is kept when it
// happens rather than read from errno later, when something else may have changed it.
ssize_t SinkWrite(void* cookie, const char* bytes, std::size_t size) {
    auto* sink = static_cast<OutputFile::Sink*>(cookie);
    std::size_t written = 0;
    // write may take fewer bytes than it was given: if 4096 of 10000 go out, the next round offers
    // the remaining 5904.
    while (written < size) {
        const ssize_t n = ::write(sink->fd, bytes + written, size - written);
        if (n < 0) {
            if (sink->error == 0) sink->error = errno;
            return written > 0 ? static_cast<ssize_t>(written) : -1;
        }
        written += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(written);
}

int SinkClose(void* cookie) {
    auto* sink = static_cast<OutputFile::Sink*>(cookie);
    const int result = ::close(sink->fd);
    if (result != 0 && sink->error == 0) sink->error = errno;
    sink->fd = -1;
    return result;
}
#endif

}  // namespace

// _sink is declared before _file and so destroyed after it: the fclose that ends the stream still
// flushes and closes through a living Sink.
OutputFile::OutputFile(std::FILE* file, std::unique_ptr<Sink> sink, std::filesystem::path path, std::string flag)
    : _sink(std::move(sink)), _file(file, &std::fclose), _path(std::move(path)), _flag(std::move(flag)) {}

std::variant<OutputFile, std::string> OutputFile::Open(const std::filesystem::path& path, std::string flag, bool streams) {
    const std::string head = flag + ": cannot write " + path.string() + ": ";
    struct stat before {};
    // Looks at the name before opening it, since merely opening a device can have effects. A stat
    // that fails falls through, so a missing file is created and other errors are reported by
    // open.
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        const bool stream = S_ISFIFO(before.st_mode) || S_ISCHR(before.st_mode);
        if (!stream || !streams) {
            return head + "it is " + engine::SafeFile::KindOf(before.st_mode) + ", not a file; nothing was written to it" +
                   (S_ISFIFO(before.st_mode) ? " (--stream-outputs writes to a FIFO or a terminal)" : "");
        }
    }
    // Never waits: not for a FIFO's reader, not for a device. Emptied only once known to be a file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A non-blocking, write-only open of a FIFO fails with ENXIO while no reader has it open.
        if (errno == ENXIO) return head + "no program is reading the FIFO";
        return head + std::strerror(errno);
    }
    struct stat opened {};
    // Asks the descriptor itself, because the name may lead to something else by now than it did
    // at the stat above.
    if (::fstat(fd, &opened) != 0) {
        // Saved first, since close may change errno.
        const int error = errno;
        ::close(fd);
        return head + std::strerror(error);
    }
    if (S_ISREG(opened.st_mode)) {
        if (::ftruncate(fd, 0) != 0) {
            const int error = errno;
            ::close(fd);
            return head + std::strerror(error);
        }
    } else {
        // /dev/null with `streams` true passes the check by name, being a character device, and is
        // refused here because isatty says no.
        const bool allowed = streams && (S_ISFIFO(opened.st_mode) || (S_ISCHR(opened.st_mode) && ::isatty(fd) != 0));
        if (!allowed) {
            ::close(fd);
            return head + "it is " + engine::SafeFile::KindOf(opened.st_mode) +
                   (S_ISCHR(opened.st_mode) ? " and not a terminal" : "") + ", not a file; nothing was written to it";
        }
    }
    // Writes wait as usual once open (a reader that is slow is still a reader).
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Lives on the heap because the stream keeps this address as its cookie, and the address has
    // to stay the same when the OutputFile is moved.
    auto sink = std::make_unique<Sink>();
    sink->fd = fd;
#ifdef LONGSHOT_OUTPUT_COOKIE
    cookie_io_functions_t functions{};
    functions.write = &SinkWrite;
    functions.close = &SinkClose;
    std::FILE* file = ::fopencookie(sink.get(), "wb", functions);
#else
    std::FILE* file = ::fdopen(fd, "wb");
#endif
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        return head + std::strerror(error);
    }
    return OutputFile(file, std::move(sink), path, std::move(flag));
}

std::string OutputFile::CaptureRefusal(const std::filesystem::path& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0 || S_ISREG(existing.st_mode)) return {};
    return "it is " + engine::SafeFile::KindOf(existing.st_mode) + ", not a file; it was left as it is";
}

std::string OutputFile::Failure(int error) {
    if (_failed) return {};
    _failed = true;
    return _flag + ": cannot write " + _path.string() + ": " + std::strerror(error);
}

std::string OutputFile::Check() {
    if (!_file || _failed) return {};
    // Cleared so that an old errno is not blamed for this failure. Without the cookie stream the
    // Sink's error stays 0 and errno is the only source; EIO stands in when neither holds a
    // reason.
    errno = 0;
    if (std::fflush(_file.get()) != 0 || std::ferror(_file.get()) != 0) {
        const int error = _sink->error != 0 ? _sink->error : errno;
        return Failure(error != 0 ? error : EIO);
    }
    return {};
}

std::string OutputFile::Finish() {
    if (!_file) return {};
    std::string message = Check();
    errno = 0;
    // Released before closing, so the deleter cannot close the stream again and a second Finish
    // finds no file and returns empty. The close runs even when Check has just failed.
    const int closed = std::fclose(_file.release());
    if (closed != 0 && message.empty()) {
        const int error = _sink->error != 0 ? _sink->error : errno;
        message = Failure(error != 0 ? error : EIO);
    }
    return message;
}

}  // namespace app
