#include "game/progression/PPSerialization.h"

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/OutboxRemoteStore.h"
#include "engine/storage/AtomicWriteQueue.h"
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
    RequireSafeKey(saveTag);
    return engine::DataDirectory::Path() / FolderName / (saveTag + ".json");
}

void PPSerialization::RequireSafeKey(const std::string& saveTag) {
    if (!IsSafeKey(saveTag)) {
        throw std::invalid_argument("save key '" + saveTag +
                                    "' is refused: use 1 to 64 letters, digits, '_' or '-'");
    }
}

namespace {

/// Record files that could not be read (or moved aside) this run, with the reason: nothing
/// is written over them until a later Load reads them.
std::map<std::filesystem::path, std::string>& Blocked() {
    static std::map<std::filesystem::path, std::string> blocked;
    return blocked;
}

PPSerialization::SaveListener& Listener() {
    static PPSerialization::SaveListener listener;
    return listener;
}

PPSerialization::BlockedListener& BlockedListenerSlot() {
    static PPSerialization::BlockedListener listener;
    return listener;
}

void NotWritten(const std::string& saveTag, const std::string& reason) {
    if (BlockedListenerSlot()) BlockedListenerSlot()(saveTag, reason);
}

std::string BlockReason(const std::filesystem::path& file) {
    const auto it = Blocked().find(file);
    return it != Blocked().end() ? it->second : std::string("it is kept from being written over");
}

bool IsBlocked(const std::filesystem::path& file) { return Blocked().count(file) != 0; }

void Block(const std::filesystem::path& file, const std::string& saveTag, const std::string& reason) {
    if (!Blocked().emplace(file, reason).second) return;  // said once
    engine::Log::Warning("'" + saveTag + "' will not be saved this run: " + reason +
                         "; the file is left as it is and nothing is written over it");
}

/// A stored record's text, nothing when there is none, or the reason it cannot be read.
struct StoredText {
    std::optional<std::string> text;
    std::string error;  // not empty: the file exists but cannot be read
};

StoredText ReadStored(const std::filesystem::path& file) {
    try {
        return StoredText{engine::SafeFile::Read(file), {}};
    } catch (const std::exception& e) {
        return StoredText{std::nullopt, e.what()};
    }
}

std::filesystem::path FileIn(const std::filesystem::path& directory, const std::string& saveTag) {
    return directory / PPSerialization::FolderName / (saveTag + ".json");
}

/// The record's file in the data directory as it is named now (nothing is created), or
/// nothing when nothing names a data directory.
std::optional<std::filesystem::path> NamedFile(const std::string& saveTag) {
    try {
        return FileIn(engine::DataDirectory::Resolve(), saveTag);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// Moves a record that does not decode out of the way, with a warning; false (the file is
/// then blocked, with one warning) when it cannot be moved.
bool SetAsideUndecodable(const std::filesystem::path& file, const std::string& saveTag) {
    try {
        const std::filesystem::path aside = engine::SafeFile::SetAside(file, "unreadable");
        engine::Log::Warning("saved record '" + file.string() + "' could not be read back; kept as '" + aside.string() +
                             "' and starting afresh");
        return true;
    } catch (const std::exception& e) {
        Block(file, saveTag, "'" + file.string() + "' does not hold a readable record and cannot be moved aside (" +
                                 e.what() + ")");
        return false;
    }
}

/// Record files whose last write failed: a full disk fails every save, and is said once.
std::set<std::filesystem::path>& FailedWrites() {
    static std::set<std::filesystem::path> failed;
    return failed;
}

/// Notes what a record's write came to: `error` empty when it was written, else why not
/// (logged once until a write gets through).
void NoteWrite(const std::filesystem::path& file, const std::string& error) {
    if (error.empty()) {
        FailedWrites().erase(file);
    } else if (FailedWrites().insert(file).second) {
        engine::Log::Error("saved record was not written: " + error +
                           " (later failures to write it are not reported until a write succeeds)");
    }
}

/// Empty when written or on its way to the disk, else why not. A write on its way
/// (engine::AtomicWriteQueue) that fails later is reported then, as one refused here is.
std::string WriteRecord(const std::filesystem::path& file, const std::string& saveTag, std::string_view text) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        const std::string why = "cannot create '" + file.parent_path().string() + "': " + error.message();
        NoteWrite(file, why);
        return why;
    }
    struct Outcome {
        bool inCall = true;
        std::string failure;
    };
    auto outcome = std::make_shared<Outcome>();
    engine::AtomicWriteQueue::Write(file, std::string(text), [file, saveTag, outcome](const std::string& e) {
        NoteWrite(file, e);
        if (outcome->inCall) {
            outcome->failure = e;  // the caller reports it
        } else if (!e.empty()) {
            NotWritten(saveTag, e);
        }
    });
    outcome->inCall = false;
    return outcome->failure;
}

}  // namespace

void PPSerialization::LoadText(const std::string& saveTag, const Decoder& decode) {
    RequireSafeKey(saveTag);
    // Asked first so that an unusable data directory warns once, whatever reads or writes.
    const std::optional<std::filesystem::path> writable = engine::DataDirectory::Writable();
    const std::optional<std::filesystem::path> file = writable ? FileIn(*writable, saveTag) : NamedFile(saveTag);
    if (!file) return;
    const StoredText stored = ReadStored(*file);
    if (!stored.error.empty()) {
        Block(*file, saveTag, stored.error);
        return;
    }
    if (!stored.text || decode(*stored.text)) {
        Blocked().erase(*file);  // what the caller now holds is what is stored
        return;
    }
    if (!writable) return;  // nothing will be written, so nothing needs moving
    if (SetAsideUndecodable(*file, saveTag)) Blocked().erase(*file);
}

void PPSerialization::SaveText(const std::string& saveTag, std::string_view text, bool toCloud, const Decoder& decodes) {
    if (const std::optional<std::filesystem::path> directory = engine::DataDirectory::Writable()) {
        const std::filesystem::path file = FileIn(*directory, saveTag);
        if (IsBlocked(file)) {  // the remote copy is as precious as the local one
            NotWritten(saveTag, BlockReason(file));
            return;
        }
        // Whatever is there must be safe to replace: a record that no longer decodes (damaged,
        // or written by something else) goes aside first; one that cannot be read stays.
        const StoredText stored = ReadStored(file);
        if (!stored.error.empty()) {
            Block(file, saveTag, stored.error);
            NotWritten(saveTag, stored.error);
            return;
        }
        if (stored.text && !decodes(*stored.text) && !SetAsideUndecodable(file, saveTag)) {
            NotWritten(saveTag, BlockReason(file));
            return;
        }
        if (const std::string failure = WriteRecord(file, saveTag, text); !failure.empty()) {
            NotWritten(saveTag, failure);
        } else if (Listener()) {
            Listener()(saveTag, text);
        }
    } else if (const std::optional<std::filesystem::path> named = NamedFile(saveTag); named && IsBlocked(*named)) {
        NotWritten(saveTag, BlockReason(*named));
        return;
    } else {
        const std::string problem = engine::DataDirectory::Problem();
        NotWritten(saveTag, problem.empty() ? std::string("the data directory cannot be written") : problem);
    }
    if (toCloud) PushToRemote(saveTag, text);
}

PPSerialization::BlockedListener PPSerialization::SetBlockedListener(BlockedListener listener) {
    return std::exchange(BlockedListenerSlot(), std::move(listener));
}

PPSerialization::SaveListener PPSerialization::SetSaveListener(SaveListener listener) {
    return std::exchange(Listener(), std::move(listener));
}

std::optional<std::string> PPSerialization::WhyNotSaved(const std::string& saveTag) {
    if (!IsSafeKey(saveTag)) return std::nullopt;
    if (const std::optional<std::filesystem::path> file = NamedFile(saveTag)) {
        if (auto it = Blocked().find(*file); it != Blocked().end()) return it->second;
    }
    // Checked here if nothing has written yet: a directory that cannot be written is a
    // reason however early the question comes.
    if (!engine::DataDirectory::Writable()) {
        std::string problem = engine::DataDirectory::Problem();
        return problem.empty() ? std::string("the data directory cannot be written") : problem;
    }
    return std::nullopt;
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
