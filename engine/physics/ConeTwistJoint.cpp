#include "engine/physics/ConeTwistJoint.h"

#include <algorithm>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

void ConeTwistJoint::SetSpans(float swing1Degrees, float swing2Degrees, float twistDegrees) {
    _swingSpan1 = std::clamp(swing1Degrees, 0.0f, 180.0f);
    _swingSpan2 = std::clamp(swing2Degrees, 0.0f, 180.0f);
    _twistSpan = std::clamp(twistDegrees, 0.0f, 180.0f);
    SettingsChanged();
}

void ConeTwistJoint::BuildConstraint(detail::JointFrames& frames) const {
    // Bullet twists about its frame's x axis, as we do.
    // Without a partner the world holds the other frame, in the pose the joint connected in.
    btRigidBody& b = frames.b != nullptr ? *frames.b : btTypedConstraint::getFixedBody();
    auto cone = std::make_unique<btConeTwistConstraint>(*frames.a, b, frames.frameA, frames.frameB);
    cone->setLimit(btRadians(std::clamp(_swingSpan1, 0.0f, 180.0f)), btRadians(std::clamp(_swingSpan2, 0.0f, 180.0f)),
                   btRadians(std::clamp(_twistSpan, 0.0f, 180.0f)));
    frames.made = std::move(cone);
}

}  // namespace engine
