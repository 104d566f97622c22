#include "game/gun/CameraZoom.h"

#include "engine/di/Injector.h"
#include "game/gun/GunController.h"
#include "game/ui/GamePause.h"
#include "game/ui/UIMainMenu.h"

namespace game {

void CameraZoom::Inject(engine::Injector& injector) { _gunController = &injector.Resolve<GunController>(); }

void CameraZoom::OnPointerDown(const engine::PointerEvent& event) {
    if (GamePause::IsPaused(GetWorld())) return;  // the game takes no input while it stands still
    const EGunState state = _gunController->State().Value();
    // On the look area a press only matters to a scope that is up (it keeps it up) or coming
    // down (it raises it again).
    if (_isZoomButton) {
        _gunController->OnPointerDown();
    } else if (state == EGunState::Zoomed || state == EGunState::ZoomingOut) {
        // A press the same finger repeats (its release was lost) is counted once.
        ForgetForwarded(event.pointerId);
        RememberForwarded(event.pointerId);
        _gunController->OnPointerDown();
    }
    if (UIMainMenu* menu = UIMainMenu::Current()) menu->HideOnStartPlay();
}

void CameraZoom::OnPointerUp(const engine::PointerEvent& event) {
    // A finger lifted while the game stands still (or lifted for it, as the window lost its
    // focus) fires nothing; the scope stays as it was.
    if (GamePause::IsPaused(GetWorld())) {
        ForgetForwarded(event.pointerId);
        return;
    }
    const EGunState state = _gunController->State().Value();
    if (_isZoomButton) {
        _gunController->OnPointerUp();
        return;
    }
    // On the look area a release brings a rising scope down or fires a raised one, but only
    // for a touch whose press the gun saw: a finger that came down to aim while another held
    // the fire button is lifted without a second shot.
    const bool pressForwarded = ForgetForwarded(event.pointerId);
    if (pressForwarded && (state == EGunState::ZoomingIn || state == EGunState::Zoomed)) {
        _gunController->OnPointerUp();
    }
}

bool CameraZoom::RememberForwarded(int pointerId) {
    if (_forwardedCount >= kMaxTouches) return false;
    _forwarded[static_cast<std::size_t>(_forwardedCount++)] = pointerId;
    return true;
}

bool CameraZoom::ForgetForwarded(int pointerId) {
    for (int i = 0; i < _forwardedCount; ++i) {
        if (_forwarded[static_cast<std::size_t>(i)] != pointerId) continue;
        _forwarded[static_cast<std::size_t>(i)] = _forwarded[static_cast<std::size_t>(_forwardedCount - 1)];
        --_forwardedCount;
        return true;
    }
    return false;
}

}  // namespace game
