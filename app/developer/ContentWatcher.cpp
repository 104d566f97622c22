#include "app/developer/ContentWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"

namespace app {

namespace fs = std::filesystem;

namespace {
constexpr std::uint32_t WatchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;
}  // namespace

ContentWatcher::ContentWatcher(fs::path root) : _root(std::move(root)) {
    std::error_code error;
    if (!fs::is_directory(_root, error)) {
        engine::Log::Warning("content watch: " + _root.string() + " is not a folder; nothing reloads");
        return;
    }
    _fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_fd < 0) {
        engine::Log::Warning(std::string("content watch: cannot watch files: ") + std::strerror(errno) +
                             "; nothing reloads");
        return;
    }
    Watch(_root);
    for (fs::recursive_directory_iterator it(_root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error)) Watch(it->path());
    }
}

ContentWatcher::~ContentWatcher() {
    if (_fd >= 0) ::close(_fd);
}

void ContentWatcher::Watch(const fs::path& folder) {
    const int wd = inotify_add_watch(_fd, folder.c_str(), WatchedEvents);
    if (wd < 0) {
        engine::Log::Warning("content watch: cannot watch " + folder.string() + ": " + std::strerror(errno));
        return;
    }
    _folders[wd] = folder;
}

void ContentWatcher::WatchNew(const fs::path& folder, std::set<std::string>& changed) {
    // What was made inside it before its watch began (mkdir -p, a folder moved in whole) is
    // watched, and told, now.
    Watch(folder);
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error)) {
            Watch(it->path());
        } else if (it->is_regular_file(error)) {
            changed.insert(fs::relative(it->path(), _root, error).generic_string());
        }
    }
}

std::set<std::string> ContentWatcher::Poll() {
    std::set<std::string> changed;
    if (_fd < 0) return changed;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(_fd, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: nothing more for now
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            auto folder = _folders.find(event->wd);
            if (folder == _folders.end() || event->len == 0) continue;
            const fs::path path = folder->second / event->name;
            if ((event->mask & IN_ISDIR) != 0) {
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) WatchNew(path, changed);
                continue;
            }
            // A file being created is not whole yet; its closing write (or the rename that
            // puts it in place) says when it is.
            if ((event->mask & IN_CREATE) != 0) continue;
            // Editors' scratch files come and go beside the real one.
            const std::string name = event->name;
            if (name.empty() || name.front() == '.' || name.back() == '~' || name.ends_with(".swp")) continue;
            std::error_code error;
            changed.insert(fs::relative(path, _root, error).generic_string());
        }
    }
    return changed;
}

}  // namespace app
