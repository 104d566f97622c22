#include "game/gun/CameraZoom.h"

#include "engine/di/Injector.h"
#include "game/gun/GunController.h"
#include "game/ui/UIMainMenu.h"

namespace game {

void CameraZoom::Inject(engine::Injector& injector) { _gunController = &injector.Resolve<GunController>(); }

void CameraZoom::OnPointerDown(const engine::PointerEvent& event) {
    (void)event;
    const EGunState state = _gunController->State().Value();
    // On the look area a press only matters to a scope that is up (it keeps it up) or coming
    // down (it raises it again).
    if (_isZoomButton || state == EGunState::Zoomed || state == EGunState::ZoomingOut) {
        _gunController->OnPointerDown();
    }
    if (UIMainMenu* menu = UIMainMenu::Current()) menu->HideOnStartPlay();
}

void CameraZoom::OnPointerUp(const engine::PointerEvent& event) {
    (void)event;
    const EGunState state = _gunController->State().Value();
    // On the look area a release brings a rising scope down or fires a raised one.
    if (_isZoomButton || state == EGunState::ZoomingIn || state == EGunState::Zoomed) {
        _gunController->OnPointerUp();
    }
}

}  // namespace game
