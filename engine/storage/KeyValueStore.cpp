/*
 * Holds every value in a sorted map, which the constructor fills from a JSON file. Each change
 * goes to the map first, then Save turns the whole map into text and hands it to AtomicWriteQueue,
 * which reports back through Saved. Once _writable turns false it stays so, and Save only notes
 * that the map is ahead of the file. While _unsavedChanges is set, even a call that changes
 * nothing tries to save again.
 */
#include "engine/storage/KeyValueStore.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/storage/AtomicWriteQueue.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/SafeFile.h"

namespace engine {

namespace {

// Created on first use and empty until Default() fills it; ResetDefault() empties it again.
std::unique_ptr<KeyValueStore>& DefaultSlot() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}

/// The value a JSON number or string stands for, or nothing when the file's value is of a
/// kind the store never writes.
std::optional<std::variant<int, float, std::string>> FromJson(const nlohmann::json& json) {
    if (json.is_number_integer()) {
        if (json.is_number_unsigned()) {
            // The parser keeps non-negative integers as unsigned 64-bit. Read as signed,
            // 18446744073709551615 would become -1 and pass the range check; read this way it is
            // refused, as is 3000000000.
            const auto v = json.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return static_cast<int>(v);
        }
        const auto v = json.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(v);
    }
    // An integer too long for 64 bits also arrives here, because the parser turns it into a
    // double.
    if (json.is_number_float()) {
        const double v = json.get<double>();
        // Checked before the cast, since converting a double outside float's range is undefined:
        // 1e39 is refused, 1e38 passes.
        if (!std::isfinite(v) || std::abs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
            return std::nullopt;
        }
        return static_cast<float>(v);
    }
    if (json.is_string()) return json.get<std::string>();
    return std::nullopt;
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file, Access access) : _file(std::move(file)) {
    // Must come before Load(), which looks at _writable to decide whether a damaged file may be
    // moved.
    if (access == Access::ReadOnly) {
        _writable = false;
        _problem = "the store is read-only";
    }
    Load();
}

KeyValueStore& KeyValueStore::Default() {
    std::unique_ptr<KeyValueStore>& store = DefaultSlot();
    if (store) return *store;
    if (const std::optional<std::filesystem::path> directory = DataDirectory::Writable()) {
        store = std::make_unique<KeyValueStore>(*directory / DefaultFileName);
        return *store;
    }
    // The directory's warning has been logged; what is there can still be read.
    std::filesystem::path file;
    try {
        file = DataDirectory::Resolve() / DefaultFileName;
    } catch (const std::exception&) {
        file.clear();  // nothing names a directory: an empty store in memory
    }
    store = std::make_unique<KeyValueStore>(file, Access::ReadOnly);
    // Replaces the reason left by the constructor or Load() with the one Writable() found for the
    // directory.
    store->_problem = DataDirectory::Problem();
    return *store;
}

void KeyValueStore::ResetDefault() { DefaultSlot().reset(); }

void KeyValueStore::Load() {
    if (_file.empty()) return;
    std::optional<std::string> bytes;
    try {
        bytes = SafeFile::Read(_file);
    } catch (const std::exception& error) {
        // Not ours to judge what we cannot read: it stays, and nothing is written over it.
        _writable = false;
        _problem = std::string(error.what()) + "; the file is left as it is";
        Log::Warning("Settings will not be saved this run: " + _problem);
        return;
    }
    // No file yet: the store stays empty and writable, and the first change creates it.
    if (!bytes) return;
    std::string problem;
    try {
        const nlohmann::json json = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
        // With exceptions off, bad syntax comes back as a discarded value. An empty file counts as
        // bad syntax too.
        if (json.is_discarded()) {
            problem = "it is not valid JSON";
        } else if (!json.is_object()) {
            problem = "it is not a JSON object";
        } else {
            for (const auto& [key, item] : json.items()) {
                std::optional<Value> value = FromJson(item);
                // One unusable value rejects the whole file. For {"a": 1, "b": true}, "a" is
                // already in the map when "b" fails, and the clear below takes it out again.
                if (!value) {
                    problem = "the value of \"" + key + "\" is not an integer, float or string";
                    break;
                }
                _values.emplace(key, std::move(*value));
            }
        }
    } catch (const std::exception& error) {
        problem = error.what();
    }
    if (problem.empty()) return;

    _values.clear();
    if (!_writable) return;  // read-only: nothing is written, so nothing needs moving
    // Once the file is moved, _writable is still true, so the next change starts a new file under
    // the old name.
    try {
        const std::filesystem::path aside = SafeFile::SetAside(_file, "unreadable");
        Log::Warning("key-value store '" + _file.string() + "' could not be read (" + problem +
                     "); moved it to '" + aside.string() + "' and started empty");
    } catch (const std::exception& error) {
        _writable = false;
        _problem = "'" + _file.string() + "' could not be read (" + problem + ") nor moved aside (" + error.what() +
                   "); the file is left as it is";
        Log::Warning("Settings will not be saved this run: " + _problem);
    }
}

void KeyValueStore::Put(const std::string& key, Value value) {
    auto it = _values.find(key);
    // Variants compare type as well as value: setting float 1 over integer 1 is a change and is
    // saved, setting integer 1 again is not.
    if (it != _values.end() && it->second == value && !_unsavedChanges) return;
    if (it != _values.end()) {
        it->second = std::move(value);
    } else {
        _values.emplace(key, std::move(value));
    }
    Save();
}

void KeyValueStore::Save() {
    if (!_writable) {
        // Said once, when the store found out; the change lives on in memory.
        _unsavedChanges = true;
        return;
    }
    nlohmann::json json = nlohmann::json::object();
    for (const auto& entry : _values) {
        // The stored type picks the JSON form, so it survives a reload: integer 3 is written as 3,
        // float 3 as 3.0.
        std::visit([&json, &entry](const auto& v) { json[entry.first] = v; }, entry.second);
    }
    // Written now, or on the queue's thread once a run has turned it on; the outcome comes
    // back here either way.
    ++_queuedWrites;
    // The count goes up before this call because, with the queue off, Saved() runs inside it and
    // takes the count down again.
    AtomicWriteQueue::Write(_file, json.dump(2) + "\n", [this](const std::string& error) { Saved(error); });
}

// Runs once for each Write, folded ones included, so the count returns to zero when all outcomes
// are told.
void KeyValueStore::Saved(const std::string& error) {
    --_queuedWrites;
    if (error.empty()) {
        _unsavedChanges = false;
        _failureReported = false;
        return;
    }
    _unsavedChanges = true;
    // A full disk fails every change: said once, until a write gets through again.
    if (!_failureReported) {
        _failureReported = true;
        Log::Error("key-value store not saved: " + error + " (later failures are not reported until a write succeeds)");
    }
}

// The queued callbacks hold this object's address, so they must run before it goes. Flush() both
// waits and tells the outcomes; with the queue off the count is already zero.
KeyValueStore::~KeyValueStore() {
    if (_queuedWrites > 0) AtomicWriteQueue::Flush();
}

void KeyValueStore::SetInt(const std::string& key, int value) { Put(key, value); }

int KeyValueStore::GetInt(const std::string& key, int fallback) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return fallback;
    // Null when the key holds another type, so a stored 2.5 gives the fallback and not 2.
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : fallback;
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
    // The JSON encoder would write NaN or infinity as null, which Load() refuses, and the whole
    // file would be set aside at the next start.
    if (!std::isfinite(value)) {
        throw std::invalid_argument("key-value store: \"" + key + "\" cannot hold a float that is not finite");
    }
    Put(key, value);
}

float KeyValueStore::GetFloat(const std::string& key, float fallback) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return fallback;
    if (const float* value = std::get_if<float>(&it->second)) return *value;
    if (const int* value = std::get_if<int>(&it->second)) return static_cast<float>(*value);
    return fallback;
}

void KeyValueStore::SetString(const std::string& key, std::string value) {
    // A trial encoding before the map is touched: a bad string let in would make the dump in
    // Save() throw on every later change.
    try {
        (void)nlohmann::json(value).dump();  // the file's encoder accepts only UTF-8
    } catch (const nlohmann::json::exception&) {
        throw std::invalid_argument("key-value store: the string for \"" + key + "\" is not valid UTF-8");
    }
    Put(key, std::move(value));
}

std::string KeyValueStore::GetString(const std::string& key, std::string_view fallback) const {
    const auto it = _values.find(key);
    if (it == _values.end()) return std::string(fallback);
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string(fallback);
}

bool KeyValueStore::HasKey(const std::string& key) const { return _values.find(key) != _values.end(); }

void KeyValueStore::DeleteKey(const std::string& key) {
    // The erase happens inside the test. An absent key still leads to a save when an earlier
    // change has not reached the disk.
    if (_values.erase(key) == 0 && !_unsavedChanges) return;
    Save();
}

void KeyValueStore::DeleteAll() {
    if (_values.empty() && !_unsavedChanges) return;
    // The file is kept and rewritten as an empty object, not removed.
    _values.clear();
    Save();
}

// Returns copies, so a caller may delete keys while going through them. The order is by character
// code: "B" comes before "a".
std::vector<std::string> KeyValueStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_values.size());
    for (const auto& [key, value] : _values) keys.push_back(key);
    return keys;
}

}  // namespace engine
