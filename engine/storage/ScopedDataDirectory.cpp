/*
 * Points the process-wide data directory at a fresh temporary one and undoes that in the
 * destructor, so nested instances must end in reverse order of creation.
 */
#include "engine/storage/ScopedDataDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/log/Log.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {

ScopedDataDirectory::ScopedDataDirectory() : _previousOverride(DataDirectory::Override()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "longshot-data-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary data directory '" + pattern +
                                 "': " + std::generic_category().message(errno));
    }
    // Absolute, so a later change of working directory cannot redirect the removal.
    _path = std::filesystem::absolute(pattern);
    DataDirectory::SetOverride(_path);
    DataDirectory::ForgetCheck();
    KeyValueStore::ResetDefault();
}

ScopedDataDirectory::~ScopedDataDirectory() {
    // Runs while the override still names the temporary directory.
    KeyValueStore::ResetDefault();
    if (_previousOverride) {
        DataDirectory::SetOverride(*_previousOverride);
    } else {
        DataDirectory::ClearOverride();
    }
    DataDirectory::ForgetCheck();
    // With an error code, a failed removal is logged instead of throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(_path, error);
    if (error) Log::Warning("could not remove temporary data directory '" + _path.string() + "': " + error.message());
}

}  // namespace engine
