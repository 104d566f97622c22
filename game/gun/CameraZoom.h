#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace game {

class GunController;

/// Passes presses and releases of a touch area on to the gun. The fire button
/// (`_isZoomButton`) passes every one: press raises the scope, release fires. The large look
/// area passes only those that mean something while the scope is up or moving, so that with
/// the scope down a touch there only looks around.
class CameraZoom : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IInjectable {
    LONGSHOT_COMPONENT(CameraZoom)
public:
    // --- Pointer events ----------------------------------------------------------------------
    /// A press that began on this component.
    void OnPointerDown(const engine::PointerEvent& event) override;
    /// The release of a press that began on this component.
    void OnPointerUp(const engine::PointerEvent& event) override;

    // --- Wiring ------------------------------------------------------------------------------
    /// Takes the gun.
    void Inject(engine::Injector& injector) override;

    /// Declares the editor fields.
    static void DescribeFields(engine::FieldSet<CameraZoom>& f) {
        f.Optional("_isZoomButton", &CameraZoom::_isZoomButton);
    }

private:
    bool _isZoomButton = false;
    GunController* _gunController = nullptr;
};

}  // namespace game
