#pragma once

// The screen-space user interface: canvases, rect layout, images, text labels, canvas
// groups, buttons, clip players, and the event system that routes pointer presses, clicks
// and drags to them. No library was taken for it: the immediate-mode and retained toolkits
// available draw as well as lay out and route input their own way, while the game needs
// widgets that live as components in the scene hierarchy, are authored as content, and
// leave drawing to our renderer. Everything here is layout, state and input; the renderer
// reads the widgets through Canvas::ForEachGraphic.

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRegistry.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/PixelRect.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiClip.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/UiRect.h"
