#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/ui/PixelRect.h"

namespace engine {

class SceneObject;

/// Layout of one interface element inside its parent's rectangle.
///
/// The anchors pick a sub-rectangle of the parent as fractions of its size (0 to 1 on each
/// axis: (0, 0) is the parent's bottom-left corner, (1, 1) its top-right). The element is
/// that sub-rectangle grown by `sizeDelta`, placed so that its pivot point (a fraction of
/// its own size) lies `anchoredPosition` away from the same fraction of the anchor
/// rectangle. With both anchors at one point, `sizeDelta` is simply the size; with the
/// anchors at the parent's corners and a zero `sizeDelta`, the element fills its parent.
/// `sizeDelta` and `anchoredPosition` are in layout units, which the canvas's scale factor
/// turns into pixels.
///
/// The parent rectangle is the nearest ancestor's: its UiRect's placement, the whole
/// screen for the object holding the Canvas, and for an ancestor without a UiRect, the
/// rectangle that ancestor inherits (an object without a UiRect covers its parent). Outside
/// any canvas the parent rectangle is the screen at a scale of 1.
class UiRect final : public Component {
    LONGSHOT_COMPONENT(UiRect)

public:
    // --- Layout ---------------------------------------------------------------------------
    /// Bottom-left anchor, fractions (0 to 1) of the parent's size.
    const Vector2& AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(const Vector2& anchor) { _anchorMin = anchor; }
    /// Top-right anchor, fractions (0 to 1) of the parent's size.
    const Vector2& AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(const Vector2& anchor) { _anchorMax = anchor; }
    /// Sets both anchors.
    void SetAnchors(const Vector2& min, const Vector2& max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    /// The element's own reference point, fractions of its size ((0.5, 0.5) is the centre).
    const Vector2& Pivot() const { return _pivot; }
    void SetPivot(const Vector2& pivot) { _pivot = pivot; }
    /// How much larger than the anchor rectangle the element is, layout units.
    const Vector2& SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(const Vector2& units) { _sizeDelta = units; }
    /// Offset of the pivot from its anchor point, layout units.
    const Vector2& AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(const Vector2& units) { _anchoredPosition = units; }

    // --- Placement ------------------------------------------------------------------------
    /// The element's rectangle inside `parentRect` (pixels), with `scale` pixels per
    /// layout unit.
    PixelRect Place(const PixelRect& parentRect, float scale) const;
    /// The element's rectangle on the screen now, pixels.
    PixelRect ScreenRect() const;
    /// True when the screen point (pixels) lies inside ScreenRect.
    bool Contains(const Vector2& screenPoint) const { return ScreenRect().Contains(screenPoint); }
    /// The screen rectangle (pixels) of any object: its UiRect's, or its parent's for an
    /// object without one (see the class comment).
    static PixelRect ScreenRectOf(const SceneObject& object);
    /// Screen pixels per layout unit for the object: its canvas's scale factor, 1 outside
    /// any canvas.
    static float ScaleOf(const SceneObject& object);

    /// Declares the editor fields.
    static void DescribeFields(FieldSet<UiRect>& f);

private:
    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100.0f, 100.0f};
    Vector2 _anchoredPosition{0.0f, 0.0f};
};

}  // namespace engine
