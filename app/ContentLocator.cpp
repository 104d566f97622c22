/*
 * Builds an ordered list of folders from the environment, the program's own path and the build
 * settings, then takes the first one holding the marker file, with file system errors counting as
 * no match.
 */
#include "app/ContentLocator.h"

#include <cstdlib>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

std::vector<fs::path> ContentLocator::Candidates(const fs::path& executable) {
    std::vector<fs::path> out;
    if (const char* env = std::getenv("LONGSHOT_CONTENT_DIR"); env != nullptr && *env != '\0') out.emplace_back(env);
    const fs::path folder = executable.parent_path();
    if (!folder.empty()) {
        out.push_back(folder / "content");
        // For a program in /usr/bin this gives /usr/share/longshot/content; the ".." is folded as
        // text, without touching the disk.
        out.push_back((folder / ".." / "share" / "longshot" / "content").lexically_normal());
    }
#ifdef LONGSHOT_SOURCE_CONTENT_DIR
    out.emplace_back(LONGSHOT_SOURCE_CONTENT_DIR);
#endif
    for (fs::path up = folder.parent_path(); !up.empty(); up = up.parent_path()) {
        out.push_back(up / "content");
        // The parent of a root is the root itself, so without this break an absolute path would
        // keep the loop running forever.
        if (up == up.root_path()) break;
    }
    return out;
}

std::optional<fs::path> ContentLocator::Find(const fs::path& executable, std::vector<fs::path>* tried) {
    for (const fs::path& candidate : Candidates(executable)) {
        if (tried != nullptr) tried->push_back(candidate);
        std::error_code error;
        if (fs::is_regular_file(candidate / MarkerFile, error)) return fs::absolute(candidate, error).lexically_normal();
    }
    return std::nullopt;
}

fs::path ContentLocator::Executable(const char* argv0) {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error && !self.empty()) return self;
    if (argv0 == nullptr) return {};
    return fs::absolute(fs::path(argv0), error);
}

}  // namespace app
