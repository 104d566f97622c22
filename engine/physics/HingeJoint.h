#pragma once

#include "engine/physics/Joint.h"

namespace engine {

/// A joint that turns about one axis only, between two angles: elbows and knees. Angles are
/// measured about `axis` from the pose the bodies were in when the joint connected.
class HingeJoint final : public Joint {
    LONGSHOT_COMPONENT(HingeJoint)
public:
    /// Editor fields: connectedBody, anchor, axis, lowerLimit, upperLimit (all optional).
    static void DescribeFields(FieldSet<HingeJoint>& f) {
        DescribeJointFields(f);
        f.Optional("lowerLimit", &HingeJoint::_lowerLimit);
        f.Optional("upperLimit", &HingeJoint::_upperLimit);
    }

    /// Smallest angle about the axis, degrees (-180 to 180).
    float LowerLimit() const { return _lowerLimit; }
    /// Largest angle about the axis, degrees (-180 to 180, not below the lower limit).
    float UpperLimit() const { return _upperLimit; }
    /// Sets both limits, degrees; they are clamped to -180..180 and put in order.
    void SetLimits(float lowerDegrees, float upperDegrees);

protected:
    void BuildConstraint(detail::JointFrames& frames) const override;

private:
    float _lowerLimit = -90.0f;
    float _upperLimit = 90.0f;
};

}  // namespace engine
