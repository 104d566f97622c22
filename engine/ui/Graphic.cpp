/*
 * Derives a graphic's draw colour and screen rectangle from its owner on each call, storing
 * neither, so no refresh is needed.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiRect.h"

namespace engine {

float Graphic::GroupAlpha() const { return CanvasGroup::AlphaOf(Owner()); }

Color Graphic::DrawColor() const {
    Color color = _color;
    color.a *= GroupAlpha();
    return color;
}

PixelRect Graphic::ScreenRect() const { return UiRect::ScreenRectOf(Owner()); }

}  // namespace engine
