#pragma once

#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "engine/ui/Sprite.h"
#include "game/core/EWeapon.h"

namespace game {

/// One rifle's tuning: an authored config asset, one per rifle.
struct WeaponConfig {
    /// Authored only; what is unlocked at start comes from saved progress.
    bool IsAvailableAtStart = false;
    /// Which rifle this asset describes.
    EWeapon weaponType = EWeapon::None;
    /// Damage dealt by one hit.
    int Damage = 0;
    /// Largest magazine content may author: the HUD draws one bullet a round.
    static constexpr int MaxAmmo = 100;
    /// Magazine size: bullets after each reload (1 to MaxAmmo in content).
    int Ammo = 0;
    /// Reload time after the magazine runs dry, in seconds.
    float Cooldown = 0.0f;
    /// Picture of the rifle in the arsenal and the next-weapon window.
    std::shared_ptr<const engine::Sprite> gunIcon;
    /// Display name.
    std::string weaponName;
    /// The rifle model spawned under the player's weapon mount when the rifle is selected.
    std::shared_ptr<engine::Template> Template;

    static void DescribeFields(engine::FieldSet<WeaponConfig>& f) {
        f.Field("IsAvailableAtStart", &WeaponConfig::IsAvailableAtStart)
            .Field("weaponType", &WeaponConfig::weaponType)
            .Field("Damage", &WeaponConfig::Damage)
            .Field("Ammo", &WeaponConfig::Ammo, 1, MaxAmmo)
            .Field("Cooldown", &WeaponConfig::Cooldown)
            .Field("gunIcon", &WeaponConfig::gunIcon)
            .Field("weaponName", &WeaponConfig::weaponName)
            .Field("Template", &WeaponConfig::Template);
    }
};

}  // namespace game
