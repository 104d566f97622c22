/*
 * Keeps the newest JSON text of each key in a file of its own. Push() checks the key, makes the
 * folder and replaces the file, either directly or through AtomicWriteQueue, and Latest() reads
 * the path that FileFor() builds for both.
 */
#include "engine/platform/OutboxRemoteStore.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/storage/AtomicWriteQueue.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/SafeFile.h"

namespace engine {

OutboxRemoteStore::OutboxRemoteStore(std::filesystem::path folder) : _folder(std::move(folder)) {}

bool OutboxRemoteStore::IsSafeKey(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    for (const char c : key) {
        // Plain ASCII ranges keep the answer independent of the locale. "save_1" passes; "../save"
        // fails at its first dot.
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!safe) return false;
    }
    return true;
}

std::filesystem::path OutboxRemoteStore::Folder() const {
    if (_folder) return *_folder;
    return DataDirectory::Path() / DefaultFolderName;
}

std::filesystem::path OutboxRemoteStore::FileFor(const std::string& key) const {
    if (!IsSafeKey(key)) throw std::invalid_argument("remote store key '" + key + "' is not a safe file name");
    return Folder() / (key + ".json");
}

void OutboxRemoteStore::Push(const std::string& key, std::string_view json) {
    // Checked before the writable test, so a bad key throws even where the push would be dropped.
    if (!IsSafeKey(key)) throw std::invalid_argument("remote store key '" + key + "' is not a safe file name");
    // Only the default outbox drops pushes silently; a folder given to the constructor goes on and
    // reports its errors.
    if (!_folder && !DataDirectory::Writable()) return;
    const std::filesystem::path file = FileFor(key);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // A folder that already exists is not an error here.
    if (error) {
        throw std::runtime_error("cannot create the outbox folder '" + file.parent_path().string() + "': " + error.message());
    }
    if (!AtomicWriteQueue::Enabled()) {
        SafeFile::WriteAtomically(file, json);
        return;
    }
    // On its way to the disk beside the local save; a failure is told when it is known.
    AtomicWriteQueue::Write(file, std::string(json), [key](const std::string& failure) {
        // The key is captured by value because this can run after Push() has returned. An empty
        // text means success.
        if (!failure.empty()) Log::Error("saved record '" + key + "' was not handed to the remote store: " + failure);
    });
}

std::optional<std::string> OutboxRemoteStore::Latest(const std::string& key) const { return SafeFile::Read(FileFor(key)); }

}  // namespace engine
