#pragma once

#include <optional>

#include "engine/math/Vector.h"

namespace engine {
class Camera;
class SceneObject;
class World;
}  // namespace engine

namespace app {

/// How a finger on the look area brings a point of the world under the crosshair, shared by
/// the bot and the scripts' `look at`: the angles between the line of sight and the point,
/// the slide that should close them, and what each slide turned.
namespace Aiming {

/// Yaw and pitch, degrees, from `camera`'s line of sight to the world `point`: positive yaw
/// is to the right, positive pitch above.
engine::Vector2 AngleErrors(const engine::Camera& camera, const engine::Vector3& point);

/// Updates `degreesPerPixel`, the view's answer to a drag, from the last slide `lastStep`
/// (pixels), the errors before it (`lastError`) and after it (`error`). Slides under 3
/// pixels, and answers out of reason, teach nothing.
void LearnGain(const engine::Vector2& lastStep, const engine::Vector2& lastError, const engine::Vector2& error,
               float& degreesPerPixel);

/// The slide, pixels, that turns the view by `error` at `degreesPerPixel`, no longer than
/// `maxLength`; `length` gets its length before that cut.
engine::Vector2 DragStep(const engine::Vector2& error, float degreesPerPixel, float maxLength, float& length);

/// A point of the widget `area` where a touch reaches it (what the event system finds
/// there lies under `area`), tried from the middle outwards so that long drags have room
/// both ways; nothing when every tried point is covered.
std::optional<engine::Vector2> FreePointOn(engine::World& world, engine::SceneObject& area);

}  // namespace Aiming

}  // namespace app
