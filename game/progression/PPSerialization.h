#pragma once

// Our own small library: the records are the game's own types, encoded by nlohmann-json, and
// what matters here is the file discipline (atomic writes through engine SafeFile, damaged
// records kept aside), which no packaged serialisation library takes care of.

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/platform/IRemoteStore.h"

namespace game {

/// The save library: records of any type with nlohmann to_json / from_json, stored by key as
/// JSON files, one per key, in the "saves" folder of the persistent data directory, and handed
/// on to a remote store when asked.
///
/// Guarantees: every write replaces its file atomically; a key is a safe file name (letters,
/// digits, '_' and '-', 1 to 64 characters) or the call throws std::invalid_argument; a stored
/// record that cannot be read back as the requested type (bad JSON, wrong shape, wrong types,
/// values out of range) is never overwritten or lost: it is moved aside under a new name, with a
/// warning naming both paths, before anything new is written under its key. Other failures
/// (a file that cannot be read or written, a failing remote store) are logged as errors and do
/// not reach the caller. Main thread only.
class PPSerialization {
public:
    /// Name of the folder of records inside the data directory.
    static constexpr const char* FolderName = "saves";

    // --- Records -----------------------------------------------------------------------
    /// The record stored under `saveTag`, or `defaultValue` when nothing usable is stored.
    /// T may be std::optional<U> to mean "no default": a stored U comes back engaged.
    /// A stored record that does not decode is set aside first (see the class comment).
    template <class T>
    static T Load(const std::string& saveTag, T defaultValue) {
        const std::optional<std::filesystem::path> file = FileOf(saveTag);
        if (!file) return defaultValue;
        const std::optional<std::string> text = ReadRecord(*file);
        if (!text) return defaultValue;
        if (std::optional<T> value = Decode<T>(*text)) return std::move(*value);
        SetAsideUnreadable(*file);
        return defaultValue;
    }

    /// Stores `obj` under `saveTag`, replacing what was there; with `toCloud` also hands the
    /// record to the remote store. A record that cannot be encoded, or would not load back,
    /// is not stored nor handed on (logged as an error).
    template <class T>
    static void Save(const std::string& saveTag, const T& obj, bool toCloud) {
        const std::optional<std::filesystem::path> file = FileOf(saveTag);
        std::string text;
        try {
            text = nlohmann::json(obj).dump(2);
        } catch (const std::exception& e) {
            ReportEncodingFailure(saveTag, e.what());
            return;
        }
        // A record that would not load back is refused, so Load never has to discard it.
        if (!Decode<T>(text)) {
            ReportEncodingFailure(saveTag, "it would not read back as the same type");
            return;
        }
        // Whatever is there must be safe to replace: a record that no longer decodes (damaged,
        // or written by something else) goes aside first, and nothing is written if it cannot.
        if (file) {
            bool mayWrite = true;
            if (const std::optional<std::string> existing = ReadRecord(*file); existing && !Decode<T>(*existing)) {
                mayWrite = SetAsideUnreadable(*file);
            }
            if (mayWrite) WriteRecord(*file, text);
        }
        if (toCloud) PushToRemote(saveTag, text);
    }

    // --- Remote store ------------------------------------------------------------------
    /// Installs the store that `toCloud` saves hand records to; nullptr puts back the default,
    /// an engine::OutboxRemoteStore following the data directory.
    static void SetRemoteStore(std::shared_ptr<engine::IRemoteStore> store);
    /// The store in use.
    static engine::IRemoteStore& RemoteStore();

    // --- Keys and files ----------------------------------------------------------------
    /// True when `saveTag` may be used as a key (see the class comment).
    static bool IsSafeKey(std::string_view saveTag);
    /// The file that holds the record of `saveTag`. Throws std::invalid_argument for an
    /// unsafe key and std::runtime_error when the data directory cannot be made.
    static std::filesystem::path RecordPath(const std::string& saveTag);

private:
    template <class T>
    struct OptionalTraits {
        using Stored = T;
    };
    template <class U>
    struct OptionalTraits<std::optional<U>> {
        using Stored = U;
    };

    // The decoded record, or nothing when the text is not a record of type T.
    template <class T>
    static std::optional<T> Decode(const std::string& text) {
        using Stored = typename OptionalTraits<T>::Stored;
        try {
            const nlohmann::json j = nlohmann::json::parse(text);
            return std::optional<T>(T(j.get<Stored>()));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // The record's file; throws std::invalid_argument for an unsafe key, gives nothing
    // (logged) when the data directory cannot be made.
    static std::optional<std::filesystem::path> FileOf(const std::string& saveTag);
    // The file's text, or nothing when it is missing or cannot be read (logged).
    static std::optional<std::string> ReadRecord(const std::filesystem::path& file);
    // Moves an unreadable record aside with a warning; false (logged) when it could not be moved.
    static bool SetAsideUnreadable(const std::filesystem::path& file);
    static void WriteRecord(const std::filesystem::path& file, std::string_view text);
    static void PushToRemote(const std::string& saveTag, std::string_view text);
    static void ReportEncodingFailure(const std::string& saveTag, std::string_view reason);
};

}  // namespace game
