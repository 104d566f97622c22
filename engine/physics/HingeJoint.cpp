#include "engine/physics/HingeJoint.h"

#include <algorithm>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

void HingeJoint::SetLimits(float lowerDegrees, float upperDegrees) {
    _lowerLimit = std::clamp(std::min(lowerDegrees, upperDegrees), -180.0f, 180.0f);
    _upperLimit = std::clamp(std::max(lowerDegrees, upperDegrees), -180.0f, 180.0f);
    SettingsChanged();
}

void HingeJoint::BuildConstraint(detail::JointFrames& frames) const {
    // Bullet's hinge turns about its frame's z axis; ours about x.
    const btTransform zToX(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    const btTransform frameA = frames.frameA * zToX;
    const btTransform frameB = frames.frameB * zToX;
    // Without a partner the world holds the other frame, in the pose the joint connected in.
    btRigidBody& b = frames.b != nullptr ? *frames.b : btTypedConstraint::getFixedBody();
    auto hinge = std::make_unique<btHingeConstraint>(*frames.a, b, frameA, frameB);
    const float lower = std::clamp(std::min(_lowerLimit, _upperLimit), -180.0f, 180.0f);
    const float upper = std::clamp(std::max(_lowerLimit, _upperLimit), -180.0f, 180.0f);
    hinge->setLimit(btRadians(lower), btRadians(upper));
    frames.made = std::move(hinge);
}

}  // namespace engine
