/*
 * Turns the angle between the view and a world point into finger slides, correcting itself from
 * frame to frame. A caller measures the error, lets LearnGain compare it with the previous one,
 * then has DragStep size the next slide with the updated gain. Nothing is stored here: the caller
 * keeps the last step, last error and gain.
 */
#include "app/Aiming.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

namespace app::Aiming {

namespace {

bool IsUnder(const engine::SceneObject* object, const engine::SceneObject& ancestor) {
    for (; object != nullptr; object = object->GetTransform().Parent() ? &object->GetTransform().Parent()->Owner() : nullptr) {
        if (object == &ancestor) return true;
    }
    return false;
}

}  // namespace

engine::Vector2 AngleErrors(const engine::Camera& camera, const engine::Vector3& point) {
    const engine::Transform& view = camera.GetTransform();
    const engine::Vector3 local = glm::inverse(view.Rotation()) * (point - view.Position());
    // Horizontal distance is never negative, so pitch stays within 90 degrees either way even for
    // a point behind the view.
    const float flat = std::sqrt(local.x * local.x + local.z * local.z);
    const float yaw = glm::degrees(std::atan2(local.x, local.z));
    const float pitch = glm::degrees(std::atan2(local.y, flat));
    return {yaw, pitch};
}

void LearnGain(const engine::Vector2& lastStep, const engine::Vector2& lastError, const engine::Vector2& error,
               float& degreesPerPixel) {
    // What the last slide turned, against how far it slid: the view's answer to a drag.
    const float slid = std::sqrt(lastStep.x * lastStep.x + lastStep.y * lastStep.y);
    // Also keeps a zero step, as after a phase change, from dividing by zero below.
    if (slid < 3.0f) return;
    const engine::Vector2 turned = lastError - error;
    const float along = (turned.x * lastStep.x + turned.y * lastStep.y) / slid;
    // A slide of (30, 40) that turned (3, 4) gives 5 degrees over 50 pixels, 0.1; a gain of 0.2
    // then moves halfway, to 0.15.
    const float measured = along / slid;
    if (measured > 0.002f && measured < 2.0f) degreesPerPixel += (measured - degreesPerPixel) * 0.5f;
}

engine::Vector2 DragStep(const engine::Vector2& error, float degreesPerPixel, float maxLength, float& length) {
    engine::Vector2 step = error / degreesPerPixel;
    length = std::sqrt(step.x * step.x + step.y * step.y);
    // Scaling both axes keeps the slide's direction; length stays uncut.
    if (length > maxLength) step *= maxLength / length;
    return step;
}

std::optional<engine::Vector2> FreePointOn(engine::World& world, engine::SceneObject& area) {
    const engine::PixelRect rect = engine::UiRect::ScreenRectOf(area);
    auto& events = world.GetModule<engine::EventSystem>();
    constexpr float Fractions[] = {0.5f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f, 0.8f};
    for (float fy : Fractions) {
        for (float fx : Fractions) {
            const engine::Vector2 at = rect.min + (rect.max - rect.min) * engine::Vector2(fx, fy);
            engine::Graphic* graphic = events.Raycast(at);
            // A hit on a child of the area counts too.
            if (graphic != nullptr && IsUnder(&graphic->Owner(), area)) return at;
        }
    }
    return std::nullopt;
}

}  // namespace app::Aiming
