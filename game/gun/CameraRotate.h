#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/di/IInjectable.h"
#include "engine/math/Vector.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace game {

class GunController;
struct RootConfig;

/// Looking around by dragging: turns the camera's parent (the camera pivot) within fixed
/// limits around the orientation the level starts with. Sits on the large look area, or on
/// the fire button (`_isZoomButton`) so the finger holding it can aim.
class CameraRotate : public engine::Component,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler,
                     public engine::IInjectable {
    LONGSHOT_COMPONENT(CameraRotate)
public:
    // --- Pointer events ----------------------------------------------------------------------
    /// A movement of a drag that began on this component: the first one only records the
    /// start, the later ones turn the view.
    void OnDrag(const engine::PointerEvent& event) override;
    /// The drag ended: the next drag starts afresh.
    void OnEndDrag(const engine::PointerEvent& event) override;

    // --- Wiring ------------------------------------------------------------------------------
    /// Takes the level's camera, the gun and the tuning config.
    void Inject(engine::Injector& injector) override;

    /// Declares the editor fields.
    static void DescribeFields(engine::FieldSet<CameraRotate>& f) {
        f.Optional("_isZoomButton", &CameraRotate::_isZoomButton);
    }

protected:
    void OnStart() override;

private:
    void StartDrag(const engine::PointerEvent& event);
    void ContinueDrag(const engine::PointerEvent& event);
    engine::Vector3 CalcCameraEuler(const engine::Vector3& delta) const;
    // The camera's parent, or nullptr while the camera has none (nothing is turned then).
    engine::Transform* CameraPivot() const;
    // The pivot's world rotation as Euler angles, degrees, each 0 to 360.
    engine::Vector3 CameraEuler() const;
    // Shows or hides the move buttons and the aim button around a drag on the look area.
    void FadeLookWidgets(float moveButtonsAlpha, float aimButtonAlpha);

    bool _isZoomButton = false;

    engine::Camera* _camera = nullptr;
    GunController* _gunController = nullptr;
    const RootConfig* _rootConfig = nullptr;

    bool _isDrag = false;
    // Both coordinates in screen widths, so equal finger paths turn equally either way.
    engine::Vector2 _dragBgnScreenPos{0.0f};
    // Shifted by the overshoot whenever the drag runs into a limit.
    engine::Vector3 _dragBgnCameraEuler{0.0f};
    // The centre of the angle limits for the whole level run.
    engine::Vector3 _levelBgnCameraEuler{0.0f};
    // The player's look settings for the drag in progress: multipliers of the two speeds
    // (scope down, scope up) and whether a drag up looks down.
    float _lookSensitivity = 1.0f;
    float _aimSensitivity = 1.0f;
    bool _invertLook = false;
};

}  // namespace game
