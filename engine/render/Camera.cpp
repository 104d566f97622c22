/*
 * Finds the world's main camera and turns a camera's pose and lens into matrices, projected points
 * and rays. Enabling a camera registers it with the world's RenderModule, whose list Main searches
 * first; disabling or destroying it takes it off again. The stored lens values pass through the
 * Effective getters, which feed both the projection matrix and the half extent used for the
 * reverse conversions, so both directions share one lens. Output size comes from the target
 * texture if set, otherwise from the screen, and drives the aspect ratio and pixel conversions.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/RenderModule.h"

namespace engine {

namespace {

// Keeps a projection finite for points on the camera's own plane (z = 0).
constexpr float MinProjectedDepth = 1e-6f;

// Depth-first, parent before children and siblings in order. An inactive object rules out its
// whole subtree.
Camera* FirstMainCameraUnder(const SceneObject& object) {
    if (!object.ActiveSelf()) return nullptr;
    if (object.Tag() == Camera::MainCameraTag) {
        for (const auto& component : object.Components()) {
            auto* camera = dynamic_cast<Camera*>(component.get());
            // A disabled camera does not end the search: the object's other components and then
            // its children still get their turn.
            if (camera != nullptr && camera->IsActiveAndEnabled()) return camera;
        }
    }
    for (const auto& child : object.Children()) {
        if (Camera* camera = FirstMainCameraUnder(*child)) return camera;
    }
    return nullptr;
}

}  // namespace

// Covers a camera destroyed while still registered; after OnDisable the pointer is null and
// nothing happens here.
Camera::~Camera() {
    if (_registeredWith != nullptr) _registeredWith->Unregister(*this);
}

Camera* Camera::Main() {
    if (!World::HasCurrent()) return nullptr;
    World& world = World::Current();
    const auto* module = world.FindModule<RenderModule>();
    if (module == nullptr) return nullptr;
    // Enabled cameras are few and all registered; only when several carry the tag does the
    // scene order have to be looked up.
    Camera* first = nullptr;
    int count = 0;
    for (Camera* camera : module->Cameras()) {
        if (camera->IsActiveAndEnabled() && camera->Owner().Tag() == MainCameraTag) {
            if (first == nullptr) first = camera;
            ++count;
        }
    }
    // With no match this returns null, and with a single one the order cannot matter, so the
    // recursive scene walk is skipped.
    if (count <= 1) return first;
    for (const auto& scene : world.Scenes()) {
        for (const auto& root : scene->RootObjects()) {
            if (Camera* camera = FirstMainCameraUnder(*root)) return camera;
        }
    }
    // If the walk reaches no tagged camera, the first match in the module's list still serves.
    return first;
}

// --- Lens ---------------------------------------------------------------------------------

void Camera::SetFieldOfView(float degrees) { _fieldOfView = std::clamp(degrees, MinFieldOfView, MaxFieldOfView); }

void Camera::SetNearClipPlane(float distance) { _nearClipPlane = std::max(distance, MinClipDistance); }

// Stored unchecked because its lower limit depends on the near plane, which may change later;
// EffectiveFar applies that limit on each read.
void Camera::SetFarClipPlane(float distance) { _farClipPlane = distance; }

float Camera::EffectiveFieldOfView() const {
    // The finite test must come first: NaN compares false with both limits, so clamp alone would
    // let it through.
    return std::isfinite(_fieldOfView) ? std::clamp(_fieldOfView, MinFieldOfView, MaxFieldOfView) : 60.0f;
}

float Camera::EffectiveNear() const {
    return std::isfinite(_nearClipPlane) ? std::max(_nearClipPlane, MinClipDistance) : MinClipDistance;
}

float Camera::EffectiveFar() const {
    const float nearPlane = EffectiveNear();
    // Keeps far strictly beyond near, so the projection never divides by a zero depth range. With
    // near 10 and far 5, the result is 10 + MinClipDistance.
    return std::isfinite(_farClipPlane) ? std::max(_farClipPlane, nearPlane + MinClipDistance)
                                        : nearPlane + MinClipDistance;
}

Vector2 Camera::HalfExtentAtUnitDistance() const {
    // Half the vertical angle gives the half height one unit ahead: 90 degrees and aspect 2 yield
    // {2, 1}.
    const float halfHeight = std::tan(glm::radians(EffectiveFieldOfView()) * 0.5f);
    return {halfHeight * Aspect(), halfHeight};
}

// --- Drawing ------------------------------------------------------------------------------

void Camera::Render() { GetWorld().GetModule<RenderModule>().RenderCamera(*this); }

void Camera::OnEnable() {
    RenderModule& module = GetWorld().GetModule<RenderModule>();
    module.Register(*this);
    _registeredWith = &module;
}

void Camera::OnDisable() {
    if (_registeredWith != nullptr) _registeredWith->Unregister(*this);
    // Cleared so that the destructor does not unregister a second time.
    _registeredWith = nullptr;
}

// --- Output size --------------------------------------------------------------------------

int Camera::PixelWidth() const { return _targetTexture ? _targetTexture->Width() : Screen::Width(); }

int Camera::PixelHeight() const { return _targetTexture ? _targetTexture->Height() : Screen::Height(); }

// Cast before dividing, since integer division would turn 1920 / 1080 into 1.
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

// --- Matrices -----------------------------------------------------------------------------

glm::mat4 Camera::ViewMatrix() const {
    const Transform& transform = GetTransform();
    // The conjugate inverts only a unit quaternion, hence the normalize. `_shake` is applied in
    // the camera's local space.
    const glm::mat4 inverseRotation = glm::mat4_cast(glm::conjugate(glm::normalize(transform.Rotation() * _shake)));
    return glm::translate(inverseRotation, -transform.Position());
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(EffectiveFieldOfView()), Aspect(), EffectiveNear(), EffectiveFar());
}

glm::mat4 Camera::ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

// --- Conversions --------------------------------------------------------------------------

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    // Through the same matrices the renderer draws with, so a projected point lands on the
    // pixel where its geometry is drawn.
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    float w = clip.w;
    // copysign keeps the side of the camera the point is on while moving w away from zero.
    if (std::abs(w) < MinProjectedDepth) w = std::copysign(MinProjectedDepth, w);
    // Maps -1..1 to 0..1, so the view axis lands on 0.5. The returned z is the distance along the
    // view axis in world units, negative behind the camera, not a depth-buffer value.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Vector2 half = HalfExtentAtUnitDistance();
    // z is the depth along the forward axis, not the length of the line to the point. With half
    // extent {2, 1}, viewport (1, 0.5, 10) becomes local (20, 0, 10).
    const Vector3 local{(viewport.x * 2.0f - 1.0f) * half.x * viewport.z, (viewport.y * 2.0f - 1.0f) * half.y * viewport.z,
                        viewport.z};
    const Transform& transform = GetTransform();
    return transform.Position() + transform.Rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    return {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    return {viewport.x * static_cast<float>(PixelWidth()), viewport.y * static_cast<float>(PixelHeight()), viewport.z};
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Vector2 half = HalfExtentAtUnitDistance();
    // Ignores viewport.z: depth is fixed at 1 since only the direction counts. The centre (0.5,
    // 0.5) gives (0, 0, 1), straight ahead.
    const Vector3 local{(viewport.x * 2.0f - 1.0f) * half.x, (viewport.y * 2.0f - 1.0f) * half.y, 1.0f};
    const Transform& transform = GetTransform();
    return Ray{transform.Position(), glm::normalize(transform.Rotation() * local)};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

// --- Editor fields ------------------------------------------------------------------------

void Camera::DescribeFields(FieldSet<Camera>& f) {
    // Binds the members directly, bypassing the setters' limits, so code that needs a usable lens
    // should read the Effective getters.
    f.Optional("fieldOfView", &Camera::_fieldOfView)
        .Optional("nearClipPlane", &Camera::_nearClipPlane)
        .Optional("farClipPlane", &Camera::_farClipPlane)
        .Optional("depth", &Camera::_depth)
        .Optional("backgroundColor", &Camera::_backgroundColor)
        .Optional("targetTexture", &Camera::_targetTexture);
}

}  // namespace engine
