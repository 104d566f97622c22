#pragma once

#include <memory>

#include "engine/platform/IHaptics.h"

namespace engine {

/// The desktop's haptics: a short rumble on the first connected game controller that can
/// rumble, and nothing when there is none. Controllers plugged in later are picked up at
/// the next pulse. Owns SDL's game-controller subsystem for as long as it lives.
class ControllerRumbleHaptics final : public IHaptics {
public:
    /// Strength of a medium pulse, 0 to 1 of the motors' range.
    static constexpr float MediumStrength = 0.5f;
    /// Length of one pulse, milliseconds.
    static constexpr unsigned MediumMilliseconds = 60;

    ControllerRumbleHaptics();
    ~ControllerRumbleHaptics() override;
    ControllerRumbleHaptics(const ControllerRumbleHaptics&) = delete;
    ControllerRumbleHaptics& operator=(const ControllerRumbleHaptics&) = delete;

    /// True when SDL's game-controller subsystem started (false on a machine without it;
    /// pulses then do nothing).
    bool IsAvailable() const { return _available; }
    /// True when a controller that rumbles is open right now.
    bool HasController() const { return _controller != nullptr; }

    void ImpactMedium() override;

private:
    void OpenController();

    bool _available = false;
    void* _controller = nullptr;  // SDL_GameController*, kept out of the header
};

}  // namespace engine
