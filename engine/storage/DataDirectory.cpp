#include "engine/storage/DataDirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

namespace {

// Built on first use, so code that runs during static initialisation can already set or read the
// override.
std::optional<std::filesystem::path>& OverrideSlot() {
    static std::optional<std::filesystem::path> slot;
    return slot;
}

/// The variable's value, or nothing when it is unset or empty.
std::optional<std::filesystem::path> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

/// What Writable() found for the directory it last checked.
struct WriteCheck {
    std::mutex mutex;
    std::optional<std::filesystem::path> checked;  // the directory the answer is for
    std::string problem;                           // empty: it takes files
};

WriteCheck& Check() {
    static WriteCheck check;
    return check;
}

/// Empty when `path` is (or has now been made) a directory that takes new files; else why not.
std::string ProblemWith(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path)) {
        const std::string cause = error ? error.message() : "it exists and is not a directory";
        return "cannot create the data directory '" + path.string() + "': " + cause;
    }
    // Permissions alone do not tell (root, read-only mounts, full disks): make a file.
    std::string probe = (path / ".write-check-XXXXXX").string();
    // mkostemp replaces the X's inside `probe` itself, so the same string names the file to unlink
    // afterwards.
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        return "cannot write in the data directory '" + path.string() + "': " + std::generic_category().message(errno);
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::vector<DataDirectory::ChangeListener>& Listeners() {
    static std::vector<DataDirectory::ChangeListener> listeners;
    return listeners;
}

void NotifyChange() {
    for (DataDirectory::ChangeListener listener : Listeners()) listener();
}

}  // namespace

void DataDirectory::SetOverride(std::filesystem::path path) {
    OverrideSlot() = std::move(path);
    // Listeners run after the slot has changed, so a Resolve() call made from one already gives
    // the new directory.
    NotifyChange();
}

void DataDirectory::ClearOverride() {
    OverrideSlot().reset();
    NotifyChange();
}

void DataDirectory::AddChangeListener(ChangeListener listener) {
    auto& listeners = Listeners();
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
}

std::optional<std::filesystem::path> DataDirectory::Override() { return OverrideSlot(); }

namespace {

/// What Resolve() answered last, and what it answered from: the override, the three variables
/// and the working directory (which a relative choice depends on). A save asks several times over; while
/// none of these changes, the answer is a copy of the last one, without the path arithmetic.
struct ResolveCache {
    std::mutex mutex;
    bool valid = false;
    std::optional<std::string> override;
    std::optional<std::string> dataDir, xdg, home;
    std::string workingDirectory;  // as it was then (a relative choice depends on it)
    std::filesystem::path result;
};

ResolveCache& TheResolveCache() {
    static ResolveCache cache;
    return cache;
}

std::optional<std::string> VariableText(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool SameVariable(const std::optional<std::string>& kept, const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return !kept.has_value();
    return kept.has_value() && *kept == value;
}

/// The working directory into `buffer`, or nullptr when it cannot be read.
const char* WorkingDirectory(char* buffer, std::size_t size) { return ::getcwd(buffer, size); }

std::filesystem::path ResolveAfresh();

}  // namespace

std::filesystem::path DataDirectory::Resolve() {
    ResolveCache& cache = TheResolveCache();
    std::lock_guard lock(cache.mutex);
    const std::optional<std::filesystem::path>& forced = OverrideSlot();
    if (cache.valid && cache.override.has_value() == forced.has_value() &&
        (!forced || *cache.override == forced->native()) && SameVariable(cache.dataDir, "LONGSHOT_DATA_DIR") &&
        SameVariable(cache.xdg, "XDG_DATA_HOME") && SameVariable(cache.home, "HOME")) {
        char buffer[4096];
        const char* cwd = WorkingDirectory(buffer, sizeof buffer);
        if (cwd != nullptr && cache.workingDirectory == cwd) return cache.result;
    }
    cache.valid = false;
    std::filesystem::path result = ResolveAfresh();  // throws with nothing to choose: nothing is kept
    cache.override = forced ? std::optional<std::string>(forced->native()) : std::nullopt;
    cache.dataDir = VariableText("LONGSHOT_DATA_DIR");
    cache.xdg = VariableText("XDG_DATA_HOME");
    cache.home = VariableText("HOME");
    char buffer[4096];
    const char* cwd = WorkingDirectory(buffer, sizeof buffer);
    cache.workingDirectory = cwd != nullptr ? cwd : "";
    cache.valid = cwd != nullptr;
    cache.result = result;
    return result;
}

namespace {

std::filesystem::path ResolveAfresh() {
    std::filesystem::path chosen;
    if (const auto& forced = OverrideSlot(); forced && !forced->empty()) {
        chosen = *forced;
    } else if (auto variable = Variable("LONGSHOT_DATA_DIR")) {
        chosen = std::move(*variable);
    } else if (auto xdg = Variable("XDG_DATA_HOME"); xdg && xdg->is_absolute()) {
        // The base directory convention says relative values are invalid and to be ignored.
        chosen = *xdg / "longshot";
    } else if (auto home = Variable("HOME")) {
        chosen = *home / ".local" / "share" / "longshot";
    } else {
        throw std::runtime_error(
            "no data directory: none of --data-dir, LONGSHOT_DATA_DIR, XDG_DATA_HOME or HOME is set");
    }
    // Absolute, so a later change of working directory cannot move it.
    std::filesystem::path result = std::filesystem::absolute(chosen).lexically_normal();
    if (result.has_relative_path() && !result.has_filename()) result = result.parent_path();  // "a/b/"
    return result;
}

}  // namespace

std::filesystem::path DataDirectory::Path() {
    // Nothing is remembered here, so a directory deleted since the last call is made again.
    const std::filesystem::path path = Resolve();
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path)) {
        const std::string cause = error ? error.message() : "it exists and is not a directory";
        throw std::runtime_error("cannot create the data directory '" + path.string() + "': " + cause);
    }
    return path;
}

std::optional<std::filesystem::path> DataDirectory::Writable() {
    std::filesystem::path path;
    std::string problem;
    try {
        path = Resolve();
    } catch (const std::exception& error) {
        // The path stays empty in this case, and the failure is remembered under that empty path.
        // Later calls then match it below and do not log again.
        problem = error.what();
    }
    WriteCheck& check = Check();
    // Held through the probe and the warning, so threads asking at the same time wait for one
    // answer instead of each probing and logging.
    std::lock_guard lock(check.mutex);
    if (check.checked && *check.checked == path) {
        if (check.problem.empty()) return path;
        return std::nullopt;
    }
    if (problem.empty()) problem = ProblemWith(path);
    check.checked = path;
    check.problem = problem;
    if (problem.empty()) return path;
    Log::Warning("Nothing will be saved this run (progress, settings, analytics, captures): " + problem);
    return std::nullopt;
}

std::string DataDirectory::Problem() {
    std::filesystem::path path;
    try {
        path = Resolve();
    } catch (const std::exception&) {
        path.clear();  // Writable() checks the empty path in that case
    }
    WriteCheck& check = Check();
    std::lock_guard lock(check.mutex);
    // The path is compared so that a reason found for an earlier directory is not reported for a
    // newly chosen one.
    return check.checked && *check.checked == path ? check.problem : std::string();
}

void DataDirectory::ForgetCheck() {
    WriteCheck& check = Check();
    std::lock_guard lock(check.mutex);
    // With no checked path the next Writable() probes again, and logs again if the directory still
    // fails.
    check.checked.reset();
    check.problem.clear();
}

}  // namespace engine
