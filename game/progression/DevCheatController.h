#pragma once

#include "engine/di/IInjectable.h"
#include "engine/di/ITickable.h"
#include "game/progression/IWeaponsManager.h"

namespace game {

/// Developer aid: the N key steps through the rifles (1 → 2 → 3 → 1), granting each one not
/// yet owned. Bound only when the game runs with developer options on (see DeveloperOptions).
class DevCheatController final : public engine::ITickable, public engine::IInjectable {
public:
    /// Not usable until injected.
    DevCheatController() = default;

    /// Steps to the next rifle when N went down this frame.
    void Tick() override;
    /// Selects the rifle after the selected one (None counts as before SniperRifle_1); one not
    /// owned is first unlocked in saved progress, which makes it the saved rifle and writes it.
    /// An owned one is only selected, without writing.
    void SelectNextWeapon();
    /// Takes the weapon owner.
    void Inject(engine::Injector& injector) override;

private:
    IWeaponsManager* _weaponsManager = nullptr;
};

}  // namespace game
