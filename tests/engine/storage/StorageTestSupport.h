#pragma once

// Helpers the storage tests share: plain file set-up that does not go through the code under
// test, and a way to make writes fail even for root.

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace engine::test {

/// Writes `bytes` to `path` the ordinary way.
inline void WritePlainFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// The whole content of `path` read the ordinary way ("" when missing).
inline std::string ReadPlainFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Names of the entries of `directory`.
inline std::set<std::string> EntriesOf(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

/// Caps the size of any file this process writes, so a write fails part-way through with
/// EFBIG. Permissions cannot make a write fail when the tests run as root; this can.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_previous);
        _previousHandler = std::signal(SIGXFSZ, SIG_IGN);  // report EFBIG instead of killing
        rlimit limit = _previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_previous);
        std::signal(SIGXFSZ, _previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit _previous{};
    void (*_previousHandler)(int) = nullptr;
};

/// Makes `path` (a file or a directory) unreadable and unwritable for this thread while it
/// lives: its permissions become 0000, and the capabilities that let root ignore permissions
/// are dropped from this thread's effective set (they stay permitted and come back at the
/// end), so the file system refuses the calling thread as it would refuse a player.
class ScopedNoAccess {
public:
    explicit ScopedNoAccess(std::filesystem::path path, std::filesystem::perms perms = std::filesystem::perms::none)
        : _path(std::move(path)), _previousPerms(std::filesystem::status(_path).permissions()) {
        std::filesystem::permissions(_path, perms);
        ::syscall(SYS_capget, &_header, _saved);
        __user_cap_data_struct reduced[2] = {_saved[0], _saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ::syscall(SYS_capset, &_header, reduced);
    }
    ~ScopedNoAccess() {
        ::syscall(SYS_capset, &_header, _saved);
        std::filesystem::permissions(_path, _previousPerms);
    }
    ScopedNoAccess(const ScopedNoAccess&) = delete;
    ScopedNoAccess& operator=(const ScopedNoAccess&) = delete;

private:
    std::filesystem::path _path;
    std::filesystem::perms _previousPerms;
    __user_cap_header_struct _header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct _saved[2]{};
};

}  // namespace engine::test
