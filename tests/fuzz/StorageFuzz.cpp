// The readers of the player's files on any bytes: saved progress through the save library
// and the key-value store. Their promises: a file they refuse is kept, byte for byte, under a
// new name and nothing else is lost; a file they accept is not touched by reading it, and
// writing back what they read gives a file that reads the same again.

#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzHarness.h"
#include "FuzzSupport.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "game/progression/PPSerialization.h"
#include "game/progression/SaveManager.h"

namespace fuzz {

namespace {

using SaveData = game::SaveManager::SaveData;

/// A fresh, empty folder for one input.
std::filesystem::path FreshFolder(const char* name) {
    const std::filesystem::path folder = ScratchFolder() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::set<std::string> EntriesOf(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

/// Checks that `folder` holds nothing but one set-aside copy of `file` with exactly `bytes`.
void CheckKeptAside(const std::filesystem::path& folder, const std::filesystem::path& file, const std::string& bytes) {
    Check(!std::filesystem::exists(file), "a refused file is still in its place");
    const std::set<std::string> entries = EntriesOf(folder);
    Check(entries.size() == 1, "a refused file was not set aside as one copy (" + std::to_string(entries.size()) + " files)");
    const std::string aside = *entries.begin();
    Check(aside.rfind(file.filename().string() + ".unreadable-", 0) == 0, "the set-aside copy has an odd name: " + aside);
    Check(ReadBytes(folder / aside) == bytes, "the set-aside copy is not the refused file byte for byte");
}

/// Every key with its type and exact value (a getter that ignores its default has a value
/// of its type).
std::string Describe(const engine::KeyValueStore& store) {
    std::ostringstream out;
    out << std::hexfloat;
    for (const std::string& key : store.Keys()) {
        out << nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '=';
        if (store.GetString(key, "a") == store.GetString(key, "b")) {
            out << "string:" << nlohmann::json(store.GetString(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } else if (store.GetInt(key, 0) == store.GetInt(key, 1)) {
            out << "int:" << store.GetInt(key);
        } else if (store.GetFloat(key, 0.0f) == store.GetFloat(key, 1.0f)) {
            out << "float:" << store.GetFloat(key);
        } else {
            out << "?";
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace

void SavedProgress(std::span<const std::uint8_t> input) {
    const std::filesystem::path saves = FreshFolder(game::PPSerialization::FolderName);
    Check(engine::DataDirectory::Resolve() == ScratchFolder(), "the save library would not use the scratch folder");
    const std::filesystem::path file = saves / "dataSaveName.json";
    WriteBytes(file, input);
    const std::string bytes(input.begin(), input.end());

    const std::optional<SaveData> loaded = game::PPSerialization::Load<std::optional<SaveData>>("dataSaveName", std::nullopt);
    if (!loaded) {
        CheckKeptAside(saves, file, bytes);
        // The game's first change writes a fresh record; the refused file stays as it was.
        SaveData fresh;
        fresh.unlockedWeapons.push_back(fresh.currentWeapon);
        game::PPSerialization::Save("dataSaveName", fresh, false);
        Check(game::PPSerialization::Load<std::optional<SaveData>>("dataSaveName", std::nullopt) == fresh,
              "a fresh record does not read back");
        Check(EntriesOf(saves).size() == 2, "writing the fresh record disturbed the set-aside copy");
        return;
    }
    Check(ReadBytes(file) == bytes && EntriesOf(saves).size() == 1, "reading a record changed the files");
    Check(!loaded->unlockedWeapons.empty(), "a record without an owned rifle was accepted");
    game::PPSerialization::Save("dataSaveName", *loaded, false);
    Check(EntriesOf(saves).size() == 1, "writing back an accepted record left other files");
    Check(game::PPSerialization::Load<std::optional<SaveData>>("dataSaveName", std::nullopt) == loaded,
          "a record that loads does not write back the same");
}

void KeyValueFile(std::span<const std::uint8_t> input) {
    const std::filesystem::path folder = FreshFolder("prefs");
    const std::filesystem::path file = folder / engine::KeyValueStore::DefaultFileName;
    WriteBytes(file, input);
    const std::string bytes(input.begin(), input.end());

    engine::KeyValueStore store(file);
    Check(store.CanSave(), "a readable file left the store unable to save");
    if (!std::filesystem::exists(file)) {
        CheckKeptAside(folder, file, bytes);
        Check(store.Keys().empty(), "a refused file left values in the store");
        return;
    }
    Check(ReadBytes(file) == bytes && EntriesOf(folder).size() == 1, "opening the store changed the files");
    const std::string read = Describe(store);

    // Make the store write everything it holds: add a key it does not have and take it away.
    std::string probe = "probe";
    while (store.HasKey(probe)) probe += "+";
    store.SetInt(probe, 1);
    store.DeleteKey(probe);
    Check(EntriesOf(folder).size() == 1, "writing the store left other files");
    const engine::KeyValueStore reopened(file);
    Check(Describe(reopened) == read, "a file that loads does not write back the same:\n" + read + "---\n" + Describe(reopened));
}

}  // namespace fuzz
