#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/ICollisionHandler.h"

namespace engine {

class DestructionKit;
class Rigidbody;

/// One pre-cut piece of a breakable structure, held at rest by its DestructionKit until the
/// kit sets it loose. It sits on an object with a Rigidbody (kinematic while held). The
/// piece tells its kit when something hits it; the kit decides.
class FracturePiece final : public Component, public ICollisionHandler {
    LONGSHOT_COMPONENT(FracturePiece)
public:
    /// Editor fields: impactImpulse, explosionForce.
    static void DescribeFields(FieldSet<FracturePiece>& f) {
        f.Optional("impactImpulse", &FracturePiece::_impactImpulse);
        f.Optional("explosionForce", &FracturePiece::_explosionForce);
    }

    // --- Thresholds ------------------------------------------------------------------------
    /// A hit by a moving body sets the piece loose when the body's mass times its closing
    /// speed along the contact normal is above this, kilogram world units per second.
    float ImpactImpulse() const { return _impactImpulse; }
    void SetImpactImpulse(float impulse) { _impactImpulse = impulse; }
    /// An explosion sets the piece loose when its force, fallen off with distance to the
    /// piece's nearest point, is at least this (0: any explosion that reaches it).
    float ExplosionForce() const { return _explosionForce; }
    void SetExplosionForce(float force) { _explosionForce = force; }

    // --- State -----------------------------------------------------------------------------
    /// The kit holding the piece, or nullptr before a kit has taken it.
    DestructionKit* Kit() const { return _kit; }
    /// The piece's body (on its own object), or nullptr.
    Rigidbody* Body() const;
    /// True while the kit holds the piece at rest.
    bool IsResting() const;

    /// Passes a hit on to the kit.
    void OnCollisionEnter(const Collision& collision) override;

private:
    friend class DestructionKit;

    float _impactImpulse = 150.0f;
    float _explosionForce = 0.0f;
    DestructionKit* _kit = nullptr;
    int _index = -1;  // slot in the kit
};

}  // namespace engine
