#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Keyboard.h"
#include "engine/core/World.h"
#include "engine/platform/RecordingRemoteStore.h"
#include "engine/storage/SafeFile.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/progression/PPSerialization.h"
#include "game/progression/SaveManager.h"

namespace progressiontest {

using SaveData = game::SaveManager::SaveData;

/// A temporary data directory, a recording remote store and a world with one awake scene.
class ProgressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Keyboard::Reset();
        game::PPSerialization::SetRemoteStore(remote);
    }
    void TearDown() override { game::PPSerialization::SetRemoteStore(nullptr); }

    /// A new object with a save manager in the (awake) scene.
    game::SaveManager& CreateSaveManager(const std::string& name = "Save") {
        return scene.CreateObject(name).AddComponent<game::SaveManager>();
    }
    /// The stored record file under `key`.
    std::filesystem::path RecordFile(const std::string& key = "dataSaveName") const {
        return data.Path() / "saves" / (key + ".json");
    }
    /// The record stored under "dataSaveName", decoded, or nothing.
    std::optional<SaveData> Stored() const {
        const std::optional<std::string> text = engine::SafeFile::Read(RecordFile());
        if (!text) return std::nullopt;
        return nlohmann::json::parse(*text).get<SaveData>();
    }
    /// Every file in the data directory whose name starts with `prefix`, in the saves folder.
    std::vector<std::filesystem::path> SavesStartingWith(const std::string& prefix) const {
        std::vector<std::filesystem::path> out;
        if (!std::filesystem::exists(data.Path() / "saves")) return out;
        for (const auto& entry : std::filesystem::directory_iterator(data.Path() / "saves")) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path());
        }
        return out;
    }
    /// Pushes of the progress record so far.
    std::size_t Pushes() const { return remote->CountFor("dataSaveName"); }

    engine::ScopedDataDirectory data;
    std::shared_ptr<engine::RecordingRemoteStore> remote = std::make_shared<engine::RecordingRemoteStore>();
    engine::World world;
    engine::Scene& scene = MakeScene(world);

private:
    static engine::Scene& MakeScene(engine::World& w) {
        engine::Scene& s = w.CreateScene("Level");
        w.AwakeScene(s);
        return s;
    }
};

/// A record with every field away from its fresh value.
inline SaveData SampleRecord() {
    SaveData d;
    d.currentLevel = 17;
    d.currentWeapon = game::EWeapon::SniperRifle_2;
    d.coins = -40;  // negative balances are kept as they are
    d.nextWeaponProgress = 0.3f;
    d.unlockedWeapons = {game::EWeapon::SniperRifle_3, game::EWeapon::SniperRifle_1, game::EWeapon::SniperRifle_2,
                         game::EWeapon::SniperRifle_1};
    return d;
}

}  // namespace progressiontest
