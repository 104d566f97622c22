#include "game/player/ViewModelFit.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace game {

namespace {
// Beyond these the body would leave the view in the other direction; no phone is that shape.
constexpr float kLeastFactor = 0.5f;
constexpr float kMostFactor = 1.5f;
}  // namespace

void ViewModelFit::DescribeFields(engine::FieldSet<ViewModelFit>& f) {
    f.Field("parts", &ViewModelFit::parts)
        .Optional("anchor", &ViewModelFit::anchor)
        .Optional("referenceAspect", &ViewModelFit::referenceAspect);
}

engine::Camera* ViewModelFit::FindCamera() const {
    // The camera hangs from the same pivot as the body.
    const engine::Transform* pivot = GetTransform().Parent();
    if (pivot == nullptr) return nullptr;
    return pivot->Owner().GetComponentInChildren<engine::Camera>();
}

void ViewModelFit::OnStart() {
    _base.clear();
    _written.clear();
    for (const engine::Ref<engine::Transform>& part : parts) {
        const engine::Vector3 p = part ? part->LocalPosition() : engine::Vector3(0.0f);
        _base.push_back(p);
        _written.push_back(p);
    }
}

void ViewModelFit::Fit(float aspect) {
    _fittedAspect = aspect;
    _shift = engine::Vector3(0.0f);
    engine::Camera* camera = FindCamera();
    engine::Transform* anchorPart = anchor ? anchor.Get() : (!parts.empty() ? parts.front().Get() : nullptr);
    if (camera == nullptr || anchorPart == nullptr || aspect <= 0.0f || referenceAspect <= 0.0f) return;
    // With the horizontal field fixed, tan(half the vertical field) goes as 1 / aspect: a point
    // keeps its place on the screen when its height in the camera's frame scales the same.
    const float factor = std::clamp(referenceAspect / aspect, kLeastFactor, kMostFactor);
    const engine::Transform& eye = camera->GetTransform();
    // The camera's own turn is the recoil's; its parent's frame is the view at rest.
    const engine::Quaternion view = eye.Parent() != nullptr ? eye.Parent()->Rotation() : eye.Rotation();
    const engine::Vector3 inView = glm::inverse(view) * (anchorPart->Position() - eye.Position());
    const engine::Vector3 worldShift = view * engine::Vector3(0.0f, inView.y * (factor - 1.0f), 0.0f);
    _shift = glm::inverse(GetTransform().Rotation()) * worldShift;
    // Scaled as the root is, so the shift is in the parts' parent's units.
    const engine::Vector3 scale = GetTransform().LossyScale();
    _shift /= glm::max(glm::abs(scale), engine::Vector3(1e-4f));
}

void ViewModelFit::OnLateUpdate() {
    const engine::Camera* camera = FindCamera();
    if (camera == nullptr) return;
    const float aspect = camera->Aspect();
    if (aspect != _fittedAspect) {
        // Measured from the parts as they were placed, not as last shifted.
        for (std::size_t i = 0; i < parts.size() && i < _base.size(); ++i) {
            if (parts[i]) parts[i]->SetLocalPosition(_base[i]);
        }
        Fit(aspect);
    }
    for (std::size_t i = 0; i < parts.size() && i < _base.size(); ++i) {
        engine::Transform* part = parts[i].Get();
        if (part == nullptr) continue;
        // A part an animator placed this frame starts from there; one nobody moved from its base.
        if (part->LocalPosition() != _written[i]) _base[i] = part->LocalPosition();
        _written[i] = _base[i] + _shift;
        part->SetLocalPosition(_written[i]);
    }
}

}  // namespace game
