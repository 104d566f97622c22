#pragma once

#include <memory>

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector.h"
#include "engine/render/RenderTarget.h"

namespace engine {

class RenderModule;

/// A perspective view of the world from its object's transform: the camera sits at the
/// transform's world position and looks along its +z (Forward), with +y up and +x to the
/// right. Scale on the transform does not affect the view.
///
/// Three spaces appear in the conversions:
/// - world: world units;
/// - viewport: x and y from 0 (left / bottom edge) to 1 (right / top edge) of the output;
/// - screen: x and y in pixels from the bottom left of the output (the target texture when
///   one is set, else the Screen), 0 to PixelWidth / PixelHeight.
/// In every returned point, z is the distance in world units in front of the camera along
/// its forward axis (negative behind it); in every point passed in, z is that distance too.
/// Points behind the camera project mirrored through the centre, as the matrices give them;
/// callers that care test z.
///
/// The camera draws nothing itself: the world's RenderModule has the installed renderer
/// draw it each frame.
class Camera : public Component {
    LONGSHOT_COMPONENT(Camera)
public:
    /// The tag that marks the game's main camera.
    static constexpr const char* MainCameraTag = "MainCamera";
    /// Smallest and largest vertical field of view, in degrees.
    static constexpr float MinFieldOfView = 0.01f;
    static constexpr float MaxFieldOfView = 179.0f;
    /// Smallest distance of the near plane, and smallest gap from near to far, world units.
    static constexpr float MinClipDistance = 0.001f;

    /// A camera with a 60-degree vertical view, clip planes at 0.3 and 1000, drawing to the screen.
    Camera() = default;
    ~Camera() override;

    /// The first enabled camera on an active object tagged "MainCamera", in the current
    /// world's scenes in order (depth first over each scene's roots); nullptr when there is
    /// none or no world.
    static Camera* Main();

    // --- Lens -------------------------------------------------------------------------------
    /// Vertical field of view in degrees (clamped to MinFieldOfView..MaxFieldOfView).
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);
    /// Distance of the near clip plane, world units (at least MinClipDistance).
    float NearClipPlane() const { return _nearClipPlane; }
    void SetNearClipPlane(float distance);
    /// Distance of the far clip plane, world units. The projection keeps it at least
    /// MinClipDistance beyond the near plane.
    float FarClipPlane() const { return _farClipPlane; }
    void SetFarClipPlane(float distance);

    // --- Shake --------------------------------------------------------------------------------
    /// A small turn added on top of the object's rotation where the view is drawn and points
    /// are projected (a camera shake); rays cast through the view (ViewportPointToRay) and
    /// the transform ignore it, so what a shot hits never depends on the shake.
    const Quaternion& ShakeRotation() const { return _shake; }
    void SetShakeRotation(const Quaternion& turn) { _shake = turn; }

    // --- Drawing ----------------------------------------------------------------------------
    /// Order among cameras drawn in one frame: lower depths draw first.
    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    /// Whether the world's renderer draws this camera each frame (true unless set). A camera
    /// left undrawn is still the main camera for aiming and projecting points while another
    /// draws the view; Render() draws it all the same.
    bool IsDrawn() const { return _drawn; }
    void SetDrawn(bool drawn) { _drawn = drawn; }
    /// Colour the renderer clears the output to before drawing.
    const Color& BackgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(const Color& color) { _backgroundColor = color; }
    /// The off-screen image the camera draws into, or nullptr to draw to the screen.
    const std::shared_ptr<RenderTarget>& TargetTexture() const { return _targetTexture; }
    void SetTargetTexture(std::shared_ptr<RenderTarget> target) { _targetTexture = std::move(target); }
    /// Draws the camera once, now, through the world's installed renderer (nothing without
    /// one). Works on disabled cameras too. Throws std::logic_error outside a scene.
    void Render();

    // --- Output size ------------------------------------------------------------------------
    /// Width of the output in pixels (the target texture's, else the screen's).
    int PixelWidth() const;
    /// Height of the output in pixels (the target texture's, else the screen's).
    int PixelHeight() const;
    /// Width divided by height of the output.
    float Aspect() const;

    // --- Matrices ---------------------------------------------------------------------------
    // GLM matrices: column-major, used on column vectors (clip = Projection * View * p).
    /// World to camera space: the camera at the origin, x right, y up, +z forward (still
    /// left-handed, as the world is). Ignores the transform's scale.
    glm::mat4 ViewMatrix() const;
    /// Camera space to clip space, perspective, left-handed with depth -1..1: after the
    /// divide by w (which is the camera-space z), x and y run -1..1 across the output and z
    /// runs from -1 at the near plane to +1 at the far plane. This is OpenGL's clip space,
    /// so the renderer uses it as it is.
    glm::mat4 ProjectionMatrix() const;
    /// ProjectionMatrix * ViewMatrix: world to clip space.
    glm::mat4 ViewProjectionMatrix() const;

    // --- Conversions ------------------------------------------------------------------------
    /// A world point to the viewport (0..1), z its distance in front of the camera.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    /// A world point to screen pixels, z its distance in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// A viewport point with z the distance in front of the camera, to the world.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    /// A screen point in pixels with z the distance in front of the camera, to the world.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    /// Screen pixels to viewport (z passes through).
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    /// Viewport to screen pixels (z passes through).
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    /// The ray from the camera's position through a viewport point (z ignored), with a unit
    /// direction; viewport (0.5, 0.5) gives the camera's forward.
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ViewportPointToRay(const Vector2& viewport) const { return ViewportPointToRay(Vector3(viewport, 0.0f)); }
    /// The ray from the camera's position through a screen point in pixels (z ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen, 0.0f)); }

    // --- Editor fields ----------------------------------------------------------------------
    /// fieldOfView, nearClipPlane, farClipPlane, depth, backgroundColor, targetTexture (all
    /// optional: content may leave any of them at its default).
    static void DescribeFields(FieldSet<Camera>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Half the visible extent at distance 1 in front of the camera: (tan(fov/2) × aspect,
    // tan(fov/2)).
    Vector2 HalfExtentAtUnitDistance() const;
    // The lens values as the maths uses them: editor fields are copied in without passing
    // through the setters, so they are clamped again here.
    float EffectiveFieldOfView() const;
    float EffectiveNear() const;
    float EffectiveFar() const;

    float _fieldOfView = 60.0f;
    float _nearClipPlane = 0.3f;
    float _farClipPlane = 1000.0f;
    float _depth = 0.0f;
    bool _drawn = true;
    Quaternion _shake = IdentityRotation();
    Color _backgroundColor = Color::Black();
    std::shared_ptr<RenderTarget> _targetTexture;
    RenderModule* _registeredWith = nullptr;
};

}  // namespace engine
