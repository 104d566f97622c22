/*
 * Resolves slash-separated object paths and works out where an object lies in the world or on the
 * screen. Find tries the whole path in the active scene, then again from the roots of the
 * persistent one. ScreenPoint takes the middle of a widget's rectangle, and sends other objects
 * through WorldCentre and the main camera. Failures come back as null or nullopt with `error` set;
 * on success `error` is left untouched.
 */
#include "app/ScenePath.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/SafeText.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Bounds.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace app::ScenePath {

namespace {

/// `Name[N]` split into the name and N (1 or more); a plain name has index 1.
std::pair<std::string_view, int> Indexed(std::string_view segment) {
    // The shortest indexed form has four characters, as in "A[1]".
    if (segment.size() < 4 || segment.back() != ']') return {segment, 1};
    const std::size_t open = segment.rfind('[');
    if (open == std::string_view::npos || open == 0) return {segment, 1};
    int index = 0;
    const char* first = segment.data() + open + 1;
    const char* last = segment.data() + segment.size() - 1;
    auto [ptr, ec] = std::from_chars(first, last, index);
    // The digits must fill the brackets: "Slot[12]" gives "Slot" and 12, while "Slot[2x]",
    // "Slot[]", "Slot[0]" and a number too large for int stay plain names.
    if (ec != std::errc() || ptr != last || index < 1) return {segment, 1};
    return {segment.substr(0, open), index};
}

/// The `index`-th (from 1) of `objects` named `name`; a name spelt with its brackets
/// (an object really called "Slot[2]") is taken as it is first.
engine::SceneObject* Pick(const std::vector<std::unique_ptr<engine::SceneObject>>& objects, std::string_view segment) {
    for (const auto& object : objects) {
        if (object->Name() == segment) return object.get();
    }
    const auto [name, index] = Indexed(segment);
    int seen = 0;
    for (const auto& object : objects) {
        // The count rises only on a matching name: among the children Slot, Lamp, Slot, the
        // segment "Slot[2]" passes over Lamp and returns the third child.
        if (object->Name() == name && ++seen == index) return object.get();
    }
    return nullptr;
}

// Walks one segment per round. For "Hud/Fire" the slash is at 3, so "Hud" is looked up among the
// roots and the next round starts at 4, where no slash is left and the result of "Fire" is final.
// An empty segment, as in "Hud//Fire", matches only an object whose name is empty.
engine::SceneObject* FindIn(const engine::Scene& scene, std::string_view path) {
    std::size_t start = 0;
    const std::vector<std::unique_ptr<engine::SceneObject>>* level = &scene.RootObjects();
    engine::SceneObject* found = nullptr;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // The choice at each level is final: if the first of two siblings named Slot lacks the
        // next segment, the second is not tried.
        found = Pick(*level, segment);
        if (found == nullptr || slash == std::string_view::npos) return found;
        level = &found->Children();
        start = slash + 1;
    }
}

/// The box around the bounds of every enabled T on `object` and under it; false for none.
template <class T>
bool Around(const engine::SceneObject& object, engine::Bounds& box) {
    bool any = false;
    for (const T* part : object.GetComponentsInChildren<T>()) {
        if (!part->IsActiveAndEnabled()) continue;
        const engine::Bounds b = part->WorldBounds();
        // The first part replaces the box, so whatever it held before cannot stretch the result.
        if (!any) box = b;
        box.Encapsulate(b.min);
        box.Encapsulate(b.max);
        any = true;
    }
    return any;
}

}  // namespace

engine::SceneObject* Find(engine::World& world, std::string_view path, std::string& error) {
    engine::SceneObject* object = nullptr;
    if (world.HasActiveScene()) object = FindIn(world.ActiveScene(), path);
    if (object == nullptr) object = FindIn(world.PersistentScene(), path);
    if (object == nullptr) error = "no object " + engine::SafeText::Quote(path) + " in the scene";
    return object;
}

bool IsWidget(const engine::SceneObject& object) {
    for (const engine::SceneObject* at = &object; at != nullptr; at = at->Parent()) {
        if (at->GetComponent<engine::UiRect>() != nullptr || at->GetComponent<engine::Canvas>() != nullptr) return true;
    }
    return false;
}

engine::Vector3 WorldCentre(const engine::SceneObject& object) {
    engine::Bounds box;
    // Renderers are consulted only when no enabled collider was found, so the two kinds are not
    // mixed in one box. An inactive object goes straight to its position.
    if (object.ActiveInHierarchy() && (Around<engine::Collider>(object, box) || Around<engine::MeshRenderer>(object, box))) {
        return box.Center();
    }
    return object.GetTransform().Position();
}

std::optional<engine::Vector2> ScreenPoint(const engine::SceneObject& object, const std::string& path, std::string& error) {
    if (IsWidget(object)) {
        const engine::PixelRect rect = engine::UiRect::ScreenRectOf(object);
        return (rect.min + rect.max) * 0.5f;
    }
    const engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) {
        error = engine::SafeText::Quote(path) + " is in the world, and no camera shows it";
        return std::nullopt;
    }
    const engine::Vector3 screen = camera->WorldToScreenPoint(WorldCentre(object));
    // Tested before x and y, because a point behind the camera can still project to coordinates
    // inside the screen.
    if (screen.z <= 0.0f) {
        error = engine::SafeText::Quote(path) + " is behind the camera";
        return std::nullopt;
    }
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    // The edges count as on the screen: at a width of 1920, x = 1920 passes and 1921 does not.
    if (screen.x < 0.0f || screen.y < 0.0f || screen.x > width || screen.y > height) {
        char where[64];
        std::snprintf(where, sizeof where, "%.0f, %.0f", static_cast<double>(screen.x), static_cast<double>(screen.y));
        error = engine::SafeText::Quote(path) + " is off the screen (at " + where + ")";
        return std::nullopt;
    }
    return engine::Vector2(screen.x, screen.y);
}

}  // namespace app::ScenePath
