#pragma once

#include "engine/math/Vector.h"

// SDL's event type, kept opaque so that nothing including this header sees SDL.
union SDL_Event;

namespace engine {

class InputMapper;

/// Reads SDL's events into an InputMapper: the left mouse button, touch fingers and keys,
/// with SDL's coordinates (window points, origin top left, y down; fingers as fractions
/// of the window) turned into screen pixels (origin bottom left, y up). Mouse events SDL
/// makes up from touches, and touches it makes up from the mouse, are dropped so that a
/// finger is never counted twice. What only the app can act on (closing, the fullscreen
/// key, a resize) comes back as an Action.
class SdlInput {
public:
    /// What the app should do after an event.
    enum class Action {
        None,              ///< nothing (the event was mapped or ignored)
        Quit,              ///< the window was closed or the system asked the app to end
        ToggleFullscreen,  ///< the fullscreen key (F11) went down
        Resized,           ///< the window's size changed: read it again and call SetSizes
        Hidden,            ///< the window was minimised or hidden (in a browser: the page)
        Shown,             ///< the window (or page) can be seen again
        FocusLost,         ///< the window lost the keyboard's focus (everything down is lifted)
        FocusGained,       ///< the window has the focus again
    };

    /// Feeds `mapper`. Sizes start at the Screen's size for both window and drawable.
    explicit SdlInput(InputMapper& mapper);

    /// The window's size in SDL's points and its drawable surface's size in pixels (they
    /// differ on high-density screens).
    void SetSizes(const Vector2Int& windowPoints, const Vector2Int& drawablePixels);

    /// Maps one event.
    Action Handle(const SDL_Event& event);

    /// A point in window points (origin top left) as screen pixels (origin bottom left).
    Vector2 WindowToScreen(float x, float y) const;
    /// A finger position (fractions of the window, origin top left) as screen pixels.
    Vector2 TouchToScreen(float x, float y) const;

private:
    InputMapper& _mapper;
    Vector2Int _windowPoints;
    Vector2Int _drawablePixels;
};

}  // namespace engine
