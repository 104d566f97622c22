#pragma once

// Our own small library: the records are the game's own types, encoded by nlohmann-json, and
// what matters here is the file discipline (atomic writes through engine SafeFile, damaged
// records kept aside), which no packaged serialisation library takes care of.

#include <exception>
#include <filesystem>
#include <functional>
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
/// digits, '_' and '-', 1 to 64 characters) or the call throws std::invalid_argument.
/// A stored record is never overwritten or lost:
///   - one that reads but does not decode as the requested type (bad JSON, wrong shape, wrong
///     types, values out of range) is moved aside under a new name, with a warning naming both
///     paths, before anything new is written under its key;
///   - one that exists but cannot be read at all (no permission, a directory in its place, an
///     I/O error), or cannot be moved aside, is left exactly as it is: Load gives the default,
///     and nothing is written under that key for the rest of the run, neither locally nor to
///     the remote store (whose copy is as precious). One warning says so and why; WhyNotSaved
///     tells it again.
/// When the data directory cannot be made or written, records are read where they can be and
/// nothing is written locally, after the directory's one warning (DataDirectory::Writable).
/// Other failures (a write that fails, a failing remote store) are logged as errors and do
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
        std::optional<T> value;
        LoadText(saveTag, [&value](const std::string& text) {
            value = Decode<T>(text);
            return value.has_value();
        });
        return value ? std::move(*value) : std::move(defaultValue);
    }

    /// Stores `obj` under `saveTag`, replacing what was there; with `toCloud` also hands the
    /// record to the remote store. A record that cannot be encoded, or would not load back,
    /// is not stored nor handed on (logged as an error); nor is anything under a key whose
    /// stored record could not be read (see the class comment).
    template <class T>
    static void Save(const std::string& saveTag, const T& obj, bool toCloud) {
        RequireSafeKey(saveTag);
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
        SaveText(saveTag, text, toCloud, [](const std::string& existing) { return Decode<T>(existing).has_value(); });
    }

    /// Why records under `saveTag` are not being saved this run (the warning's reason: an
    /// unreadable stored record, or a data directory that cannot be written), or nothing
    /// when they are. For the main menu to tell the player.
    static std::optional<std::string> WhyNotSaved(const std::string& saveTag);

    // --- Remote store ------------------------------------------------------------------
    /// Installs the store that `toCloud` saves hand records to; nullptr puts back the default,
    /// an engine::OutboxRemoteStore following the data directory.
    static void SetRemoteStore(std::shared_ptr<engine::IRemoteStore> store);
    /// The store in use.
    static engine::IRemoteStore& RemoteStore();

    // --- Observing -------------------------------------------------------------------
    /// Called with the key and the text of every record written to the data directory (for
    /// tools such as the event trace); an empty function stops it. Returns the previous one.
    using SaveListener = std::function<void(const std::string& saveTag, std::string_view text)>;
    static SaveListener SetSaveListener(SaveListener listener);
    /// Called with the key and the reason each time a record is not written to the data
    /// directory (it cannot be written, or what is there must not be written over); an
    /// empty function stops it. Returns the previous one.
    using BlockedListener = std::function<void(const std::string& saveTag, const std::string& reason)>;
    static BlockedListener SetBlockedListener(BlockedListener listener);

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

    // True when the text is a record of the requested type (and keeps the decoded value).
    using Decoder = std::function<bool(const std::string& text)>;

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

    static void RequireSafeKey(const std::string& saveTag);
    // Reads the record of `saveTag` and hands its text to `decode`; handles every failure.
    static void LoadText(const std::string& saveTag, const Decoder& decode);
    // Writes `text` under `saveTag` where that is safe; `decodes` tells whether a stored
    // text is a record of the type being saved.
    static void SaveText(const std::string& saveTag, std::string_view text, bool toCloud, const Decoder& decodes);
    static void PushToRemote(const std::string& saveTag, std::string_view text);
    static void ReportEncodingFailure(const std::string& saveTag, std::string_view reason);
};

}  // namespace game
