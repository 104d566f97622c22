#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/math/Vector.h"

namespace engine {
class Camera;
}  // namespace engine

namespace game {

struct RootConfig;

/// Shakes the level's camera when something blows up: each blast adds to a shake that dies
/// away within a second, stronger the nearer the blast. The shake turns only the drawn view
/// (Camera::SetShakeRotation), never the aim, and it is scaled to the field of view so that
/// it reads the same through the raised scope as in the plain view. Its wobble is a fixed
/// function of time, so it draws nothing from the game's random sequence.
class CameraShake : public engine::Component, public engine::IInjectable {
    LONGSHOT_COMPONENT(CameraShake)
public:
    ~CameraShake() override;

    /// The loaded level's shake, or nullptr.
    static CameraShake* Current();

    // --- Use -------------------------------------------------------------------------------
    /// How near `point` is to the camera for a blast: 1 within `fullWithin`, falling with
    /// distance to 0 at `reach`; 1 when there is no camera.
    float Nearness(const engine::Vector3& point) const;
    /// Adds `amount` (0 to 1) to the shake; the total stays at most 1.
    void AddShake(float amount);
    /// The shake now, 0 to 1.
    float Amount() const { return _amount; }
    /// The angle the view is turned by now, degrees.
    float AngleNow() const { return _angle; }

    // --- Editor fields ---------------------------------------------------------------------
    /// Largest turn of the plain view, degrees.
    float maxAngle = 2.2f;
    /// Blasts this near shake fully, world units.
    float fullWithin = 25.0f;
    /// Blasts this far or farther do not shake, world units.
    float reach = 160.0f;
    /// Share of the shake lost per second.
    float fadePerSecond = 1.6f;
    /// Wobbles per second.
    float frequency = 14.0f;

    static void DescribeFields(engine::FieldSet<CameraShake>& f);

    /// Takes the level's camera and the config (both optional).
    void Inject(engine::Injector& injector) override;

protected:
    void OnCreate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Camera> _camera;
    const RootConfig* _rootConfig = nullptr;
    float _amount = 0.0f;
    float _angle = 0.0f;
    double _time = 0.0;
    static CameraShake* _current;
};

}  // namespace game
