#pragma once

namespace engine {

/// The device's haptic feedback: short vibration pulses that back up what the player sees.
/// A phone implements it with its vibration motor, a desktop with a game controller's
/// rumble; a device with neither does nothing.
class IHaptics {
public:
    virtual ~IHaptics() = default;

    /// One impact pulse of medium strength (a shot, a hit).
    virtual void ImpactMedium() = 0;
};

}  // namespace engine
