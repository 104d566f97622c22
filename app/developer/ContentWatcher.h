#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace app {

/// Tells which files under a content folder changed on disk (Linux's inotify): a file
/// written and closed, moved or renamed into place (as editors save), created or removed.
/// Every folder under the root is watched, new ones too. Polled once a frame; never blocks.
class ContentWatcher {
public:
    /// Starts watching `root`. Watching() is false when the system refuses (the reason is
    /// logged as a warning) or the folder does not exist.
    explicit ContentWatcher(std::filesystem::path root);
    ~ContentWatcher();
    ContentWatcher(const ContentWatcher&) = delete;
    ContentWatcher& operator=(const ContentWatcher&) = delete;

    /// True while the folder is being watched.
    bool Watching() const { return _fd >= 0; }
    /// The files changed since the last call, as content paths ('/' separators, relative to
    /// the root), each once, in name order.
    std::set<std::string> Poll();

private:
    void Watch(const std::filesystem::path& folder);
    void WatchNew(const std::filesystem::path& folder, std::set<std::string>& changed);

    std::filesystem::path _root;
    int _fd = -1;
    std::map<int, std::filesystem::path> _folders;  // watch descriptor -> folder
};

}  // namespace app
