#pragma once

#include <array>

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
/// the scope down a touch there only looks around; and it passes a release only when the
/// press of that same touch was passed, so a second thumb lifted after a shot fires nothing.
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
    /// Remembers that the press of `pointerId` went to the gun; false when the list is full.
    bool RememberForwarded(int pointerId);
    /// Forgets `pointerId`; true when its press had gone to the gun.
    bool ForgetForwarded(int pointerId);

    // Touches on the look area whose press went to the gun and that are still down: at most
    // one per finger, so a handful of slots with no allocation.
    static constexpr int kMaxTouches = 10;
    std::array<int, kMaxTouches> _forwarded{};
    int _forwardedCount = 0;

    bool _isZoomButton = false;
    GunController* _gunController = nullptr;
};

}  // namespace game
