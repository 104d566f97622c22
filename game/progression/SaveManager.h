#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "game/core/EWeapon.h"

namespace game {

/// Owns the one live copy of the player's saved progress for the whole run: loads it when
/// created, writes it back (locally and to the remote store) after every change. Its object
/// survives scene loads; a newer save manager replaces it as Current and loads afresh.
class SaveManager : public engine::Component {
    LONGSHOT_COMPONENT(SaveManager)

public:
    /// The saved progress record.
    struct SaveData {
        /// Index, from 0, of the level to play next (never wrapped).
        int currentLevel = 0;
        /// The rifle in use.
        EWeapon currentWeapon = EWeapon::SniperRifle_1;
        /// Coin balance.
        int coins = 0;
        /// Progress towards the next rifle, as a fraction from 0 to 1.
        float nextWeaponProgress = 0.0f;
        /// The rifles owned, in the order they were unlocked (never empty once made by the manager).
        std::vector<EWeapon> unlockedWeapons;
        /// Fields of the stored record that this build does not know (a save written by a
        /// newer build), by name, each as its JSON text: kept so that writing the record back
        /// does not drop them. Empty for a record this build made.
        std::map<std::string, std::string> unknownFields;

        /// Field-for-field equality (the list in order).
        bool operator==(const SaveData&) const = default;
    };

    /// The key the record is stored under.
    static constexpr const char* dataSaveName = "dataSaveName";

    // --- Access --------------------------------------------------------------------------
    /// The save manager created last, or nullptr when none exists.
    static SaveManager* Current();
    /// The live record; read it freely, change it only through the operations below.
    const SaveData& GetSaveData() const { return _saveData; }
    /// False when changes are kept for this run only: the stored progress exists but cannot
    /// be read (it is left untouched), or the data directory cannot be written. The log has
    /// said why once; SaveProblem says it for the main menu.
    bool CanSaveProgress() const;
    /// "Progress cannot be saved: <reason>" when CanSaveProgress is false, else empty.
    std::string SaveProblem() const;

    // --- Changes (each writes the record once) ---------------------------------------------
    /// Sets the level to play next (any index is accepted).
    void SetCurrentLevel(int _id);
    /// Adds `_addValue` coins (may be 0 or negative); the balance saturates at the int range.
    void AddCoins(int _addValue);
    /// Makes `_weaponType` the rifle in use (ownership is the caller's business). Throws
    /// std::invalid_argument, changing nothing, when it is not a rifle.
    void ChangeWeapon(EWeapon _weaponType);
    /// Appends `_weaponType` to the owned rifles (even when already there) and makes it the rifle
    /// in use. Throws std::invalid_argument, changing nothing, when it is not a rifle.
    void UnlockWeapon(EWeapon _weaponType);
    /// Sets the progress towards the next rifle. Throws std::invalid_argument, changing
    /// nothing, for NaN or an infinity, which the stored record cannot hold.
    void SetWeaponProgress(float _progress);

    /// True for the rifles a record may hold (SniperRifle_1 to SniperRifle_3; not None).
    static bool IsRifle(EWeapon weapon);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void SaveGameData();

    static SaveManager* _current;
    SaveData _saveData;
};

/// Encodes a record as a JSON object of its five fields (rifles as their numbers), plus the
/// unknown fields it was read with.
void to_json(nlohmann::json& j, const SaveManager::SaveData& data);
/// Decodes a record; throws std::invalid_argument when `j` is not an object holding the five
/// fields with values of the right types and ranges (unknown rifles and an empty rifle list
/// included). Fields it does not know are no reason to refuse a record: they are kept in
/// unknownFields and written back by to_json.
void from_json(const nlohmann::json& j, SaveManager::SaveData& data);

}  // namespace game
