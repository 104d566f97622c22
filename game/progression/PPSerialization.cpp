#include "game/progression/PPSerialization.h"

#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/OutboxRemoteStore.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/SafeFile.h"

namespace game {

namespace {

std::shared_ptr<engine::IRemoteStore>& InstalledStore() {
    static std::shared_ptr<engine::IRemoteStore> store;
    return store;
}

}  // namespace

void PPSerialization::SetRemoteStore(std::shared_ptr<engine::IRemoteStore> store) { InstalledStore() = std::move(store); }

engine::IRemoteStore& PPSerialization::RemoteStore() {
    std::shared_ptr<engine::IRemoteStore>& store = InstalledStore();
    if (!store) store = std::make_shared<engine::OutboxRemoteStore>();
    return *store;
}

bool PPSerialization::IsSafeKey(std::string_view saveTag) {
    // The same rule as the outbox's, so every key saved locally can also go to the cloud.
    return engine::OutboxRemoteStore::IsSafeKey(saveTag);
}

std::filesystem::path PPSerialization::RecordPath(const std::string& saveTag) {
    if (!IsSafeKey(saveTag)) {
        throw std::invalid_argument("save key '" + saveTag +
                                    "' is refused: use 1 to 64 letters, digits, '_' or '-'");
    }
    return engine::DataDirectory::Path() / FolderName / (saveTag + ".json");
}

std::optional<std::filesystem::path> PPSerialization::FileOf(const std::string& saveTag) {
    try {
        return RecordPath(saveTag);
    } catch (const std::runtime_error& e) {
        engine::Log::Error("saved record '" + saveTag + "' has no place to live: " + e.what());
        return std::nullopt;
    }
}

std::optional<std::string> PPSerialization::ReadRecord(const std::filesystem::path& file) {
    try {
        return engine::SafeFile::Read(file);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("saved record could not be read: ") + e.what());
        return std::nullopt;
    }
}

bool PPSerialization::SetAsideUnreadable(const std::filesystem::path& file) {
    try {
        const std::filesystem::path aside = engine::SafeFile::SetAside(file, "unreadable");
        engine::Log::Warning("saved record '" + file.string() + "' could not be read back; kept as '" + aside.string() +
                             "' and starting afresh");
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error("saved record '" + file.string() +
                           "' could not be read back nor moved aside, so it is left untouched: " + e.what());
        return false;
    }
}

void PPSerialization::WriteRecord(const std::filesystem::path& file, std::string_view text) {
    try {
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) throw std::runtime_error("cannot create '" + file.parent_path().string() + "': " + error.message());
        engine::SafeFile::WriteAtomically(file, text);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("saved record was not written: ") + e.what());
    }
}

void PPSerialization::PushToRemote(const std::string& saveTag, std::string_view text) {
    try {
        RemoteStore().Push(saveTag, text);
    } catch (const std::exception& e) {
        engine::Log::Error("saved record '" + saveTag + "' was not handed to the remote store: " + e.what());
    }
}

void PPSerialization::ReportEncodingFailure(const std::string& saveTag, std::string_view reason) {
    engine::Log::Error("saved record '" + saveTag + "' could not be encoded, nothing was written: " + std::string(reason));
}

}  // namespace game
