#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/PixelRect.h"

namespace engine {

/// Base of the widgets a canvas draws (Image, Text): a colour, and whether the widget
/// takes pointer hits. A graphic covers its object's rectangle (see UiRect); the event
/// system finds the top-most raycast target under a pointer among the active and enabled
/// graphics of the enabled canvases. How opaque a graphic looks plays no part in hits.
class Graphic : public Component {
public:
    // --- Colour ---------------------------------------------------------------------------
    /// The tint the widget is drawn with, before its canvas groups' alpha.
    const Color& GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    /// The colour's alpha, 0 to 1 (what fades tween).
    float Alpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }
    /// Product of the alphas of the enabled canvas groups on this object and its ancestors.
    float GroupAlpha() const;
    /// The colour to draw with: GetColor with its alpha multiplied by GroupAlpha.
    Color DrawColor() const;

    // --- Pointer hits ---------------------------------------------------------------------
    /// Whether the widget catches pointer events (and so hides what lies below from them).
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool catches) { _raycastTarget = catches; }
    /// The rectangle the widget covers on the screen, pixels.
    PixelRect ScreenRect() const;

protected:
    /// Declares the fields every graphic has; derived widgets call it from DescribeFields.
    template <class C>
    static void DescribeGraphicFields(FieldSet<C>& f) {
        f.template Optional<Color>("color", &C::_color).template Optional<bool>("raycastTarget", &C::_raycastTarget);
    }

private:
    Color _color = Color::White();
    bool _raycastTarget = true;
};

}  // namespace engine
