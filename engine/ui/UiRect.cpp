/*
 * Turns anchors, pivots and layout units into screen pixels by climbing the parents to the nearest
 * canvas, or to the root and the whole screen, then placing each UiRect on the way back down. No
 * result is cached, so every query walks the chain again and sees the current layout.
 */
#include "engine/ui/UiRect.h"

#include "engine/core/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

PixelRect WholeScreen() {
    const Vector2Int size = Screen::Size();
    return {{0.0f, 0.0f}, {static_cast<float>(size.x), static_cast<float>(size.y)}};
}

// The rectangle of `object` and the scale its children lay out with, found from the
// nearest canvas down.
void Resolve(const SceneObject& object, PixelRect& rect, float& scale) {
    // Tested before the object's own UiRect, so a UiRect beside a canvas has no effect on the
    // resolved rectangle.
    if (const Canvas* canvas = object.GetComponent<Canvas>()) {
        rect = canvas->ScreenRect();
        scale = canvas->ScaleFactor();
        return;
    }
    if (const SceneObject* parent = object.Parent()) {
        Resolve(*parent, rect, scale);
    } else {
        rect = WholeScreen();
        scale = 1.0f;
    }
    if (const UiRect* own = object.GetComponent<UiRect>()) rect = own->Place(rect, scale);
}

}  // namespace

PixelRect UiRect::Place(const PixelRect& parentRect, float scale) const {
    const Vector2 parentSize = parentRect.Size();
    const Vector2 anchorLow = parentRect.min + _anchorMin * parentSize;
    const Vector2 anchorHigh = parentRect.min + _anchorMax * parentSize;
    const Vector2 anchorSize = anchorHigh - anchorLow;
    // On one axis, a parent from 0 to 200 with both anchors and the pivot at 0.5, sizeDelta 50,
    // position 10 and scale 2 gives size 100 and pivot point 120, so the element spans 70 to 170.
    const Vector2 size = anchorSize + _sizeDelta * scale;
    const Vector2 pivotPoint = anchorLow + anchorSize * _pivot + _anchoredPosition * scale;
    return PixelRect::FromCornerAndSize(pivotPoint - size * _pivot, size);
}

PixelRect UiRect::ScreenRect() const { return ScreenRectOf(Owner()); }

PixelRect UiRect::ScreenRectOf(const SceneObject& object) {
    PixelRect rect;
    float scale = 1.0f;
    Resolve(object, rect, scale);
    return rect;
}

float UiRect::ScaleOf(const SceneObject& object) {
    const Canvas* canvas = object.GetComponentInParent<Canvas>(true);
    return canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
}

void UiRect::DescribeFields(FieldSet<UiRect>& f) {
    f.Optional("anchorMin", &UiRect::_anchorMin)
        .Optional("anchorMax", &UiRect::_anchorMax)
        .Optional("pivot", &UiRect::_pivot)
        .Optional("sizeDelta", &UiRect::_sizeDelta)
        .Optional("anchoredPosition", &UiRect::_anchoredPosition);
}

}  // namespace engine
