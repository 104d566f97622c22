#pragma once

namespace engine {

/// How Rigidbody::AddForce reads its vector.
enum class ForceMode {
    Force,           ///< newtons: applied over the next physics step, divided by the mass
    Acceleration,    ///< world units per second²: applied over the next step, mass ignored
    Impulse,         ///< newton-seconds: applied at once, divided by the mass
    VelocityChange,  ///< world units per second: added to the velocity at once, mass ignored
};

}  // namespace engine
