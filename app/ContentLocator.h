#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// Finds the game's content folder when the command line names none.
class ContentLocator {
public:
    /// The file whose presence marks a content folder: the first scene of the build list.
    static constexpr const char* MarkerFile = "scenes/loading.json";

    /// The places looked at, first match wins: $LONGSHOT_CONTENT_DIR; "content" beside the
    /// program (an installed copy); "../share/longshot/content" from the program's folder;
    /// the source tree the program was built from; "content" in each folder above the
    /// program's (a build folder inside the source tree).
    static std::vector<std::filesystem::path> Candidates(const std::filesystem::path& executable);
    /// The first candidate holding MarkerFile, or nothing. `tried` (optional) receives every
    /// place looked at, for the error message.
    static std::optional<std::filesystem::path> Find(const std::filesystem::path& executable,
                                                     std::vector<std::filesystem::path>* tried = nullptr);
    /// The running program's own path (from /proc/self/exe, else `argv0` made absolute).
    static std::filesystem::path Executable(const char* argv0);
};

}  // namespace app
