/*
 * Passes a contact on to the kit only while the piece rests and the hit by a moving body exceeds
 * its threshold.
 */
#include "engine/physics/FracturePiece.h"

#include <cmath>

#include "engine/physics/DestructionKit.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Rigidbody* FracturePiece::Body() const { return GetComponent<Rigidbody>(); }

bool FracturePiece::IsResting() const { return _kit != nullptr && _kit->IsResting(*this); }

void FracturePiece::OnCollisionEnter(const Collision& collision) {
    if (_kit == nullptr || !_kit->IsResting(*this)) return;
    const Rigidbody* other = collision.rigidbody;
    if (other == nullptr || other->IsKinematic()) return;  // only moving bodies break things
    const float closing = std::abs(glm::dot(collision.relativeVelocity, collision.normal));
    // Strictly above: at the default 150, mass 50 closing at 3 gives 150 and the piece stays; 3.1
    // gives 155 and frees it.
    if (other->Mass() * closing > _impactImpulse) _kit->ActivateByImpact(*this);
}

}  // namespace engine
