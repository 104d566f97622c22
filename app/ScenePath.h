#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace app {

/// Scene objects by path, for scripts: names from a root separated by `/`, in the active
/// scene and then the persistent one. A name that several siblings share reaches the
/// first of them; `Name[2]` reaches the second (`Name[1]` is the first), counted in
/// child order among the siblings of that name.
namespace ScenePath {

/// The object at `path`, or nothing with `error` saying what was not found.
engine::SceneObject* Find(engine::World& world, std::string_view path, std::string& error);

/// True for an interface widget (the object or an ancestor lays out on a canvas).
bool IsWidget(const engine::SceneObject& object);

/// The middle of a 3D object: the centre of the bounds of the enabled colliders on it and
/// under it, else of its enabled renderers, else its position.
engine::Vector3 WorldCentre(const engine::SceneObject& object);

/// Where `object` is on the screen, pixels (origin bottom left): a widget's rectangle's
/// centre, or the world centre seen through the main camera. Nothing, with `error` naming
/// `path`, when there is no camera or the point is behind it or off the screen.
std::optional<engine::Vector2> ScreenPoint(const engine::SceneObject& object, const std::string& path, std::string& error);

}  // namespace ScenePath

}  // namespace app
