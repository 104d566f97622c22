/*
 * Keeps the player's progress as one record in memory and mirrors it to storage. Creation loads
 * the stored record or builds a fresh one; each change then edits the record and passes the whole
 * of it to PPSerialization::Save. That call encodes it through to_json and decodes the text again
 * through from_json before writing, so the two must agree: a record that from_json refuses is not
 * stored.
 */
#include "game/progression/SaveManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/EnumNames.h"
#include "engine/core/World.h"
#include "game/progression/PPSerialization.h"

namespace game {

SaveManager* SaveManager::_current = nullptr;

SaveManager* SaveManager::Current() { return _current; }

bool SaveManager::IsRifle(EWeapon weapon) {
    return weapon == EWeapon::SniperRifle_1 || weapon == EWeapon::SniperRifle_2 || weapon == EWeapon::SniperRifle_3;
}

namespace {

void RequireRifle(EWeapon weapon, const char* operation) {
    if (!SaveManager::IsRifle(weapon)) {
        throw std::invalid_argument(std::string(operation) + ": " + engine::EnumName(weapon) +
                                    " is not a rifle that saved progress can hold");
    }
}

}  // namespace

// Becomes Current at once, even if an older manager still exists. Loading into an optional tells
// "nothing usable stored" apart from a stored record that happens to hold default values.
void SaveManager::OnCreate() {
    _current = this;
    GetWorld().KeepAcrossScenes(Owner());
    if (std::optional<SaveData> stored = PPSerialization::Load<std::optional<SaveData>>(dataSaveName, std::nullopt)) {
        _saveData = std::move(*stored);
    } else {
        // Not written here: the store first receives a fresh record with the first change.
        _saveData = SaveData{};
        // from_json refuses an empty rifle list, so without this entry the first save of a fresh
        // record would be rejected.
        _saveData.unlockedWeapons.push_back(_saveData.currentWeapon);
    }
}

bool SaveManager::CanSaveProgress() const { return !PPSerialization::WhyNotSaved(dataSaveName); }

std::string SaveManager::SaveProblem() const {
    const std::optional<std::string> why = PPSerialization::WhyNotSaved(dataSaveName);
    return why ? "Progress cannot be saved: " + *why : std::string();
}

void SaveManager::OnDestroy() {
    // A newer manager may already have taken over as Current; destroying the older one must not
    // clear it.
    if (_current == this) _current = nullptr;
}

void SaveManager::SetCurrentLevel(int _id) {
    _saveData.currentLevel = _id;
    SaveGameData();
}

void SaveManager::AddCoins(int _addValue) {
    // Summed in 64 bits because int overflow is undefined: 2147483647 + 1 gives 2147483648 here,
    // which is then clamped to 2147483647.
    const std::int64_t sum = std::int64_t{_saveData.coins} + _addValue;
    constexpr std::int64_t lowest = std::numeric_limits<int>::min();
    constexpr std::int64_t highest = std::numeric_limits<int>::max();
    _saveData.coins = static_cast<int>(sum < lowest ? lowest : (sum > highest ? highest : sum));
    SaveGameData();
}

void SaveManager::ChangeWeapon(EWeapon _weaponType) {
    RequireRifle(_weaponType, "ChangeWeapon");
    _saveData.currentWeapon = _weaponType;
    SaveGameData();
}

void SaveManager::UnlockWeapon(EWeapon _weaponType) {
    RequireRifle(_weaponType, "UnlockWeapon");
    _saveData.unlockedWeapons.push_back(_weaponType);
    _saveData.currentWeapon = _weaponType;
    SaveGameData();
}

void SaveManager::SetWeaponProgress(float _progress) {
    // Checked before the assignment: a NaN left in the record would make to_json throw on later
    // saves too, blocking unrelated changes such as coins.
    if (!std::isfinite(_progress)) throw std::invalid_argument("SetWeaponProgress: progress must be a finite number");
    _saveData.nextWeaponProgress = _progress;
    SaveGameData();
}

// Save logs encoding and write failures instead of throwing them, so the change in memory stands
// even when nothing was stored.
void SaveManager::SaveGameData() { PPSerialization::Save(dataSaveName, _saveData, true); }

// --- Stored form -----------------------------------------------------------------------------

namespace {

// Serves both as the list of required fields and as the test for unknown ones. A name added here
// becomes mandatory, so records stored without it no longer decode.
constexpr const char* FieldNames[] = {"currentLevel", "currentWeapon", "coins", "nextWeaponProgress", "unlockedWeapons"};

[[noreturn]] void Unreadable(const std::string& why) { throw std::invalid_argument("saved progress: " + why); }

int ReadInt(const nlohmann::json& j, const char* name) {
    const nlohmann::json& v = j.at(name);
    if (!v.is_number_integer()) Unreadable(std::string(name) + " is not an integer");
    // The parser keeps non-negative integers as unsigned, and these are compared before any signed
    // conversion: 18446744073709551615 read as int64 would become -1 and pass as valid.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            Unreadable(std::string(name) + " is out of range");
        }
        return static_cast<int>(v.get<std::uint64_t>());
    }
    const std::int64_t value = v.get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        Unreadable(std::string(name) + " is out of range");
    }
    return static_cast<int>(value);
}

EWeapon ReadRifle(const nlohmann::json& v, const std::string& what) {
    if (!v.is_number_integer()) Unreadable(what + " is not a rifle number");
    const std::int64_t value = v.get<std::int64_t>();
    // The range is tested on the wide value, before the cast to the enum. An unsigned number too
    // big for int64 turns negative in the conversion and is refused here as well.
    if (value < 0 || value > 3) Unreadable(what + " is not a known rifle");
    const auto weapon = static_cast<EWeapon>(value);
    if (!SaveManager::IsRifle(weapon)) Unreadable(what + " is not a known rifle");
    return weapon;
}

}  // namespace

void to_json(nlohmann::json& j, const SaveManager::SaveData& data) {
    if (!std::isfinite(data.nextWeaponProgress)) throw std::invalid_argument("nextWeaponProgress is not a finite number");
    nlohmann::json weapons = nlohmann::json::array();
    for (const EWeapon weapon : data.unlockedWeapons) weapons.push_back(static_cast<std::int32_t>(weapon));
    j = nlohmann::json::object();
    // Unknown fields go in first, so the known ones assigned below win if a name occurs in both.
    // Parsing restores each as a JSON value instead of a quoted string.
    for (const auto& [name, text] : data.unknownFields) j[name] = nlohmann::json::parse(text);
    j["currentLevel"] = data.currentLevel;
    j["currentWeapon"] = static_cast<std::int32_t>(data.currentWeapon);
    j["coins"] = data.coins;
    j["nextWeaponProgress"] = data.nextWeaponProgress;
    j["unlockedWeapons"] = std::move(weapons);
}

// Decodes into a local record and moves it to data only at the end, so a throw at any check leaves
// the caller's record as it was.
void from_json(const nlohmann::json& j, SaveManager::SaveData& data) {
    if (!j.is_object()) Unreadable("not an object");
    for (const char* name : FieldNames) {
        if (!j.contains(name)) Unreadable(std::string("missing ") + name);
    }

    // A record written by a newer build may carry fields this one does not know: the
    // progress is still good, and the fields travel on untouched.
    SaveManager::SaveData out;
    for (const auto& [name, value] : j.items()) {
        if (std::find(std::begin(FieldNames), std::end(FieldNames), name) == std::end(FieldNames)) {
            // Kept as JSON text, so a nested value survives too: a list of 1 and 2 is held as
            // "[1,2]".
            out.unknownFields[name] = value.dump();
        }
    }
    out.currentLevel = ReadInt(j, "currentLevel");
    out.currentWeapon = ReadRifle(j.at("currentWeapon"), "currentWeapon");
    out.coins = ReadInt(j, "coins");
    const nlohmann::json& progress = j.at("nextWeaponProgress");
    if (!progress.is_number()) Unreadable("nextWeaponProgress is not a number");
    const double progressValue = progress.get<double>();
    // A finite double can still exceed float: 1e39 is above the float maximum of about 3.4e38 and
    // is refused before the cast. The 0 to 1 range is not enforced here.
    if (!std::isfinite(progressValue) || std::fabs(progressValue) > std::numeric_limits<float>::max()) {
        Unreadable("nextWeaponProgress is out of range");
    }
    out.nextWeaponProgress = static_cast<float>(progressValue);
    const nlohmann::json& weapons = j.at("unlockedWeapons");
    if (!weapons.is_array()) Unreadable("unlockedWeapons is not a list");
    if (weapons.empty()) Unreadable("unlockedWeapons is empty");
    for (const nlohmann::json& weapon : weapons) out.unlockedWeapons.push_back(ReadRifle(weapon, "an unlocked weapon"));
    data = std::move(out);
}

}  // namespace game
