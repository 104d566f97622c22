#include "engine/storage/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "engine/storage/AtomicWriteQueue.h"
#include "engine/storage/StorageSync.h"

namespace engine {

namespace {

std::string Reason(int error) { return std::generic_category().message(error); }


[[noreturn]] void Fail(std::string_view what, const std::filesystem::path& path, int error) {
    throw std::runtime_error(std::string(what) + " '" + path.string() + "': " + Reason(error));
}

/// Closes a descriptor on every way out of a scope unless released first.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return _fd; }
    /// Closes now, returning 0 or the errno of a failed close.
    int Close() {
        const int result = ::close(_fd);
        _fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int _fd;
};

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& tempPath) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write", tempPath, errno);
        }
        written += static_cast<std::size_t>(n);
    }
}

/// Flushes the directory entry of a rename to the disk. File systems that cannot sync a
/// directory say so with EINVAL; there is nothing more to do on them.
int SyncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    Descriptor guard(fd);
    if (::fsync(fd) != 0 && errno != EINVAL) return errno;
    return guard.Close();
}

std::string SafeReason(std::string_view reason) {
    std::string result;
    for (const char c : reason) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        result += plain ? c : '-';
    }
    return result.empty() ? "aside" : result;
}

std::string LocalTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return std::string(text, length);
}

/// Renames without ever replacing: a hard link fails when the name is taken, atomically.
/// Where links are not supported, a check before the rename has to do.
bool MoveIfFree(const std::filesystem::path& from, const std::filesystem::path& to, int& error) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) != 0) {
            error = errno;
            ::unlink(to.c_str());  // the original is still in place: undo the extra name
            return false;
        }
        error = 0;
        return true;
    }
    error = errno;
    if (error == EEXIST) return false;
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != EMLINK && error != ENOSYS) {
        return false;
    }
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) {
        error = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    error = 0;
    return true;
}

/// Removes the temporary files of `name` that writes stopped part-way (a killed process, a
/// power cut) left in `directory`: "<name>.tmp-" and six characters, as WriteAtomically
/// names them. Best effort; a file that cannot be removed is simply left.
void RemoveLeftTemporaries(const std::filesystem::path& directory, const std::string& name) {
    const std::string prefix = name + ".tmp-";
    std::error_code error;
    std::filesystem::directory_iterator it(directory, error);
    if (error) return;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) return;
        const std::string entry = it->path().filename().string();
        if (entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0) {
            ::unlink(it->path().c_str());
        }
    }
}

}  // namespace

std::string SafeFile::KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

void SafeFile::WriteAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // Only a file is ever replaced: a name that is a device, a FIFO, a socket or a folder
    // (or a link to one) is left as it is.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        throw std::runtime_error("cannot write '" + path.string() + "': it is " + KindOf(existing.st_mode) +
                                 ", not a file; it was left as it is");
    }
    // The temporary file sits in the target's own directory, so the rename never crosses file
    // systems and the target's name is replaced in one step.
    std::string tempName = path.string() + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
        struct stat folder {};
        if (::stat(directory.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
            // The folder is there but takes no new file beside the target (a read-only or a
            // virtual file system says "no such file" for it): say so rather than the bare reason.
            throw std::runtime_error("cannot write '" + path.string() + "': the folder '" + directory.string() +
                                     "' does not take a new file (" + Reason(error) + ")");
        }
        Fail("cannot write", path, error);
    }
    const std::filesystem::path tempPath(tempName);
    Descriptor file(fd);
    try {
        WriteAll(fd, bytes, path);
        if (::fsync(fd) != 0) Fail("cannot flush", path, errno);
        if (const int error = file.Close(); error != 0) Fail("cannot write", path, error);
        if (std::rename(tempPath.c_str(), path.c_str()) != 0) Fail("cannot replace", path, errno);
    } catch (...) {
        ::unlink(tempPath.c_str());
        throw;
    }
    StorageSync::Changed();
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    RemoveLeftTemporaries(directory, path.filename().string());
    if (const int error = SyncDirectory(directory); error != 0) {
        // The new content is in place; only its surviving a power cut is in doubt.
        Fail("wrote but cannot flush the directory of", path, error);
    }
}

std::optional<std::string> SafeFile::Read(const std::filesystem::path& path) {
    // A write still on its way to the disk is what the file holds, as far as the game knows.
    if (std::optional<std::string> pending = AtomicWriteQueue::Pending(path)) return pending;
    // Opened without waiting (a FIFO put in place of a file would hold the open forever), and
    // read only when it is a file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        Fail("cannot read", path, errno);
    }
    Descriptor file(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) Fail("cannot read", path, errno);
    if (S_ISDIR(opened.st_mode)) Fail("cannot read", path, EISDIR);
    if (!S_ISREG(opened.st_mode)) {
        throw std::runtime_error("cannot read '" + path.string() + "': it is " + KindOf(opened.st_mode) + ", not a file");
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read", path, errno);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

std::filesystem::path SafeFile::SetAside(const std::filesystem::path& path, std::string_view reason) {
    const std::string base = path.string() + "." + SafeReason(reason) + "-" + LocalTimeStamp();
    for (int attempt = 1;; ++attempt) {
        std::filesystem::path candidate(attempt == 1 ? base : base + "-" + std::to_string(attempt));
        int error = 0;
        if (MoveIfFree(path, candidate, error)) {
            StorageSync::Changed();
            return candidate;
        }
        if (error != EEXIST) Fail("cannot set aside", path, error);
    }
}

}  // namespace engine
