#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// The persistent store of small named values (settings, counters) as integers, floats and
/// strings, kept in one JSON file that every change rewrites at once, atomically.
///
/// Each key holds one type, the one it was last set with. Reading converts only where
/// nothing is lost or invented: an integer read as a float gives its value; a float read as
/// an integer, a string read as a number, a number read as a string, and a missing key all
/// give the caller's default.
///
/// The file is a JSON object of key to value (integers as JSON integers, floats with a
/// decimal point or exponent, strings as strings). A missing file is an empty store. A file
/// that is not in that shape is never lost: it is moved aside (see SafeFile::SetAside), a
/// warning names both paths, and the store starts empty. A file that exists but cannot be
/// read at all (no permission, a directory in its place, an I/O error), or a damaged one
/// that cannot be moved aside, is left exactly as it is: the store starts empty, keeps its
/// changes in memory only and writes nothing for as long as it lives; one warning says so
/// and why (CanSave, SaveProblem).
///
/// A write that fails is logged as an error; the change is kept in memory and goes to the
/// disk with the next change that succeeds. Used on the main thread.
class KeyValueStore {
public:
    /// Name of the file of the default store in the data directory.
    static constexpr const char* DefaultFileName = "prefs.json";

    /// Whether a store may write its file.
    enum class Access {
        ReadWrite,  ///< every change is written at once
        ReadOnly,   ///< the file is read, changes stay in memory (no writable data directory)
    };

    /// Opens the store kept in `file` (loading it now; see the class comment).
    explicit KeyValueStore(std::filesystem::path file, Access access = Access::ReadWrite);
    /// Waits for its writes still on their way to the disk (AtomicWriteQueue).
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // --- The process-wide store --------------------------------------------------------
    /// The store the game uses, in the data directory's prefs.json, opened on first use.
    /// When the data directory cannot be made or written (DataDirectory::Writable) it is
    /// opened read-only: the game goes on with the values in memory, and the directory's one
    /// warning has said why. Never throws.
    static KeyValueStore& Default();
    /// Closes the default store, so the next Default() reopens it from the data directory as
    /// it is then. References to the old one dangle. For tests and a changed data directory.
    static void ResetDefault();

    // --- Integers ------------------------------------------------------------------------
    /// Stores an integer under `key`.
    void SetInt(const std::string& key, int value);
    /// The integer under `key`, or `fallback` when there is none.
    int GetInt(const std::string& key, int fallback = 0) const;

    // --- Floats --------------------------------------------------------------------------
    /// Stores a float under `key`. Throws std::invalid_argument for NaN and infinities, which
    /// the file cannot hold.
    void SetFloat(const std::string& key, float value);
    /// The float (or integer, converted) under `key`, or `fallback` when there is none.
    float GetFloat(const std::string& key, float fallback = 0.0f) const;

    // --- Strings -------------------------------------------------------------------------
    /// Stores a string under `key`. Throws std::invalid_argument when it is not valid UTF-8,
    /// which the file cannot hold.
    void SetString(const std::string& key, std::string value);
    /// The string under `key`, or `fallback` when there is none.
    std::string GetString(const std::string& key, std::string_view fallback = "") const;

    // --- Keys ----------------------------------------------------------------------------
    /// True when `key` holds a value of any type.
    bool HasKey(const std::string& key) const;
    /// Removes `key` and its value; nothing happens when it is absent.
    void DeleteKey(const std::string& key);
    /// Removes every key.
    void DeleteAll();
    /// Every key, in sorted order.
    std::vector<std::string> Keys() const;

    /// The file this store is kept in.
    const std::filesystem::path& FilePath() const { return _file; }

    // --- Saving --------------------------------------------------------------------------
    /// False when changes stay in memory only: the file could not be read, or the data
    /// directory cannot be written (see the class comment).
    bool CanSave() const { return _writable; }
    /// Why changes are not saved (the warning's reason); empty when they are.
    const std::string& SaveProblem() const { return _problem; }

private:
    using Value = std::variant<int, float, std::string>;

    void Load();
    void Put(const std::string& key, Value value);
    void Save();
    void Saved(const std::string& error);

    std::filesystem::path _file;
    std::map<std::string, Value, std::less<>> _values;
    bool _writable = true;         // false: the file is left alone, changes stay in memory
    bool _unsavedChanges = false;  // a write failed; retry with the next change
    bool _failureReported = false; // the last write failed and was logged
    std::string _problem;          // why nothing is written, when _writable is false
    int _queuedWrites = 0;         // writes handed to the AtomicWriteQueue, not yet told
};

}  // namespace engine
