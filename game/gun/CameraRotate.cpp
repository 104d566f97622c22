#include "game/gun/CameraRotate.h"

#include <algorithm>

#include "engine/core/Ref.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/core/EGunStateExt.h"
#include "game/core/RootConfig.h"
#include "game/gun/GunController.h"
#include "game/ui/GamePause.h"
#include "game/ui/GameSettings.h"

namespace game {

namespace {
// How long the look area takes to show the move buttons and hide the aim button, seconds.
constexpr float LookWidgetsFadeDuration = 0.3f;
}  // namespace

void CameraRotate::Inject(engine::Injector& injector) {
    _camera = &injector.Resolve<engine::Camera>();
    _gunController = &injector.Resolve<GunController>();
    _rootConfig = &injector.Resolve<RootConfig>();
}

void CameraRotate::OnStart() { _levelBgnCameraEuler = CameraEuler(); }

void CameraRotate::OnDrag(const engine::PointerEvent& event) {
    if (GamePause::IsPaused(GetWorld())) {
        // The view does not turn while the game stands still; a finger still down afterwards
        // starts afresh from where it is then.
        _isDrag = false;
        return;
    }
    if (!_isDrag) {
        StartDrag(event);
    } else {
        ContinueDrag(event);
    }
}

void CameraRotate::OnEndDrag(const engine::PointerEvent& event) {
    (void)event;
    _isDrag = false;
    if (!_isZoomButton && _gunController->State().Value() != EGunState::Zoomed) FadeLookWidgets(0.0f, 1.0f);
}

void CameraRotate::StartDrag(const engine::PointerEvent& event) {
    _isDrag = true;
    _dragBgnScreenPos = event.position / static_cast<float>(engine::Screen::Width());
    _dragBgnCameraEuler = CameraEuler();
    // The player's settings, read once a drag: they cannot change while a finger is down.
    _lookSensitivity = GameSettings::Sensitivity(ESetting::LookSensitivity);
    _aimSensitivity = GameSettings::Sensitivity(ESetting::AimSensitivity);
    _invertLook = GameSettings::IsOn(ESetting::InvertLook);
    if (!_isZoomButton && _gunController->State().Value() != EGunState::Zoomed) FadeLookWidgets(1.0f, 0.0f);
}

void CameraRotate::ContinueDrag(const engine::PointerEvent& event) {
    engine::Transform* pivot = CameraPivot();
    if (pivot == nullptr) return;

    const engine::Vector2 delta =
        event.position / static_cast<float>(engine::Screen::Width()) - _dragBgnScreenPos;
    const bool zoomedSpeed = _isZoomButton || !EGunStateExt::IsUnzoomed(_gunController->State().Value());
    const float speed = zoomedSpeed ? _rootConfig->RotationSpeedZoomed * _aimSensitivity
                                    : _rootConfig->RotationSpeedNormal * _lookSensitivity;
    const float up = _invertLook ? -delta.y : delta.y;
    const engine::Vector3 v{-up * speed, delta.x * speed, 0.0f};

    engine::Vector3 e = CalcCameraEuler(v);
    // Signed offsets, so a start pitch just below 360 is limited symmetrically across the seam.
    const float dx = engine::Angles::DeltaAngle(_levelBgnCameraEuler.x, e.x);
    const float dy = engine::Angles::DeltaAngle(_levelBgnCameraEuler.y, e.y);
    const float px = _rootConfig->VerticalAngleConstraint * 0.5f;
    const float py = _rootConfig->HorizontalAngleConstraint * 0.5f;
    const float cx = std::clamp(dx, -px, px);
    const float cy = std::clamp(dy, -py, py);

    // Moving the origin rather than clamping the result lets the view leave the limit on the
    // first movement back, with no dead distance to win back.
    _dragBgnCameraEuler -= engine::Vector3{dx - cx, dy - cy, 0.0f};
    e = CalcCameraEuler(v);
    pivot->SetEulerAngles(e);
}

engine::Vector3 CameraRotate::CalcCameraEuler(const engine::Vector3& delta) const {
    return _dragBgnCameraEuler + delta;
}

engine::Transform* CameraRotate::CameraPivot() const {
    return _camera != nullptr ? _camera->GetTransform().Parent() : nullptr;
}

engine::Vector3 CameraRotate::CameraEuler() const {
    const engine::Transform* pivot = CameraPivot();
    return pivot != nullptr ? pivot->EulerAngles() : engine::Vector3{0.0f};
}

void CameraRotate::FadeLookWidgets(float moveButtonsAlpha, float aimButtonAlpha) {
    _gunController->FadeMoveButtons(moveButtonsAlpha, LookWidgetsFadeDuration);
    engine::Image* aimButton = _gunController->_aimButton.Get();
    if (aimButton == nullptr) return;
    // Targeted at the image, like the gun's own fades of it, so the gun's next zoom kills it.
    engine::Ref<engine::Image> image(aimButton);
    engine::Tween::Float(
        aimButton, [image] { return image ? image->Alpha() : 0.0f; },
        [image](float alpha) {
            if (image) image->SetAlpha(alpha);
        },
        aimButtonAlpha, LookWidgetsFadeDuration)
        .SetLink(*aimButton);
}

}  // namespace game
