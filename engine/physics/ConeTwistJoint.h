#pragma once

#include "engine/physics/Joint.h"

namespace engine {

/// A ball joint whose swing away from `axis` stays inside a cone and whose twist about it
/// stays within a span: shoulders, hips and the neck. Spans are measured from the pose the
/// bodies were in when the joint connected.
class ConeTwistJoint final : public Joint {
    LONGSHOT_COMPONENT(ConeTwistJoint)
public:
    /// Editor fields: connectedBody, anchor, axis, swingSpan1, swingSpan2, twistSpan (all
    /// optional).
    static void DescribeFields(FieldSet<ConeTwistJoint>& f) {
        DescribeJointFields(f);
        f.Optional("swingSpan1", &ConeTwistJoint::_swingSpan1);
        f.Optional("swingSpan2", &ConeTwistJoint::_swingSpan2);
        f.Optional("twistSpan", &ConeTwistJoint::_twistSpan);
    }

    /// Half-angle of the cone in the first direction across the axis, degrees (0 to 180).
    float SwingSpan1() const { return _swingSpan1; }
    /// Half-angle of the cone in the second direction across the axis, degrees (0 to 180).
    float SwingSpan2() const { return _swingSpan2; }
    /// Largest twist either way about the axis, degrees (0 to 180).
    float TwistSpan() const { return _twistSpan; }
    /// Sets the three spans, degrees, each clamped to 0..180.
    void SetSpans(float swing1Degrees, float swing2Degrees, float twistDegrees);

protected:
    void BuildConstraint(detail::JointFrames& frames) const override;

private:
    float _swingSpan1 = 45.0f;
    float _swingSpan2 = 45.0f;
    float _twistSpan = 30.0f;
};

}  // namespace engine
