#include "game/environment/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/di/Injector.h"
#include "engine/math/Angles.h"
#include "engine/render/Camera.h"
#include "engine/time/Clock.h"
#include "game/core/ExtensionMethods.h"
#include "game/core/RootConfig.h"

namespace game {

CameraShake* CameraShake::_current = nullptr;

CameraShake::~CameraShake() {
    if (_current == this) _current = nullptr;
}

CameraShake* CameraShake::Current() { return _current; }

void CameraShake::DescribeFields(engine::FieldSet<CameraShake>& f) {
    f.Optional("maxAngle", &CameraShake::maxAngle)
        .Optional("fullWithin", &CameraShake::fullWithin)
        .Optional("reach", &CameraShake::reach)
        .Optional("fadePerSecond", &CameraShake::fadePerSecond)
        .Optional("frequency", &CameraShake::frequency);
}

void CameraShake::Inject(engine::Injector& injector) {
    _camera.Reset(injector.TryResolve<engine::Camera>());
    _rootConfig = injector.TryResolve<RootConfig>();
}

void CameraShake::OnCreate() { _current = this; }

void CameraShake::OnDestroy() {
    if (_camera) _camera->SetShakeRotation(engine::IdentityRotation());
    if (_current == this) _current = nullptr;
}

float CameraShake::Nearness(const engine::Vector3& point) const {
    if (!_camera) return 1.0f;
    const float distance = glm::length(point - _camera->GetTransform().Position());
    if (distance <= fullWithin) return 1.0f;
    if (distance >= reach || reach <= fullWithin) return 0.0f;
    // Falls as the inverse of the distance, brought down to nothing at the reach.
    const float inverse = fullWithin / distance;
    const float edge = fullWithin / reach;
    return std::clamp((inverse - edge) / (1.0f - edge), 0.0f, 1.0f);
}

void CameraShake::AddShake(float amount) { _amount = std::clamp(_amount + std::max(amount, 0.0f), 0.0f, 1.0f); }

void CameraShake::OnLateUpdate() {
    engine::Camera* camera = _camera.Get();
    if (camera == nullptr) return;
    // Real time: a shake still dies away while the game is paused behind a window.
    const float dt = engine::Clock::Current().UnscaledDeltaTime();
    _time += dt;
    _amount = std::max(0.0f, _amount - fadePerSecond * dt);
    if (_amount <= 0.0f) {
        _angle = 0.0f;
        camera->SetShakeRotation(engine::IdentityRotation());
        return;
    }
    // Through the raised scope the same turn would fill the view: scale it by the zoom.
    float zoom = 1.0f;
    if (_rootConfig != nullptr) {
        const float normal = ExtensionMethods::HorizontalToVerticalFieldOfView(*camera, _rootConfig->HorizontalFovNormal);
        if (normal > 0.0f) zoom = std::clamp(camera->FieldOfView() / normal, 0.05f, 1.0f);
    }
    _angle = maxAngle * _amount * zoom;
    const double w = 6.283185307179586 * static_cast<double>(frequency) * _time;
    // Two unrelated wobbles for pitch and yaw, and a slower one for roll.
    const float pitch = _angle * static_cast<float>(std::sin(w) * 0.7 + std::sin(w * 2.3 + 1.1) * 0.3);
    const float yaw = _angle * static_cast<float>(std::sin(w * 1.3 + 2.0) * 0.7 + std::sin(w * 2.9 + 0.4) * 0.3);
    const float roll = _angle * 0.5f * static_cast<float>(std::sin(w * 0.7 + 0.5));
    camera->SetShakeRotation(engine::Angles::FromEuler(engine::Vector3(pitch, yaw, roll)));
}

}  // namespace game
