#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace game {

/// Keeps the player's arms and rifle where the eye expects them on every screen shape. The
/// view keeps its horizontal field of view, so on a screen wider than the one the body was
/// placed for the view is shorter and the rifle, low in it, would slide off the bottom; this
/// raises the body's visible parts by just as much as the view lost (and lowers them on a
/// narrower screen), so the rifle takes the same place on the screen. The hitbox and the
/// body's root, which the enemies aim at, stay put. It runs after the animators, on top of
/// what they set.
class ViewModelFit : public engine::Component {
    LONGSHOT_COMPONENT(ViewModelFit)
public:
    /// The visible parts moved together (the body, the weapon mount).
    std::vector<engine::Ref<engine::Transform>> parts;
    /// The part whose place on the screen is kept (the weapon mount); the first part if unset.
    engine::Ref<engine::Transform> anchor;
    /// Width over height of the screen the parts were placed for.
    float referenceAspect = 16.0f / 9.0f;

    static void DescribeFields(engine::FieldSet<ViewModelFit>& f);

    /// The shift applied now, in the body root's local space, world units.
    engine::Vector3 Shift() const { return _shift; }

protected:
    void OnStart() override;
    void OnLateUpdate() override;

private:
    engine::Camera* FindCamera() const;
    void Fit(float aspect);

    std::vector<engine::Vector3> _base;
    std::vector<engine::Vector3> _written;
    engine::Vector3 _shift{0.0f};
    float _fittedAspect = 0.0f;
};

}  // namespace game
