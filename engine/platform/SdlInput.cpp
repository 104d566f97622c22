/*
 * Handle takes one SDL event at a time and sends it down one of two paths: pointer and key input
 * goes to the mapper and yields Action::None, while window and quit events come back as an Action
 * for the caller. Losing focus does both. Pointer positions are scaled by the two sizes last given
 * to SetSizes, so that call has to follow a resize before later positions come out right.
 */
#include "engine/platform/SdlInput.h"

#include <optional>

#include <SDL.h>

#include "engine/core/Keyboard.h"
#include "engine/core/Screen.h"
#include "engine/platform/InputMapper.h"

namespace engine {

namespace {

// An empty result means the key has no counterpart, and Handle then drops the event. Both Enter
// keys give one Key, as do Escape and the Back button, so the mapper cannot tell them apart.
std::optional<Key> KeyOf(SDL_Keycode code) {
    // SDL's letter codes are consecutive, so the offset carries over: SDLK_d is 3 past SDLK_a and
    // becomes Key::A + 3. This needs Key's letters to stay consecutive and in alphabetical order.
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    switch (code) {
        case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_F11: return Key::F11;
        case SDLK_F12: return Key::F12;
        default: return std::nullopt;
    }
}

}  // namespace

SdlInput::SdlInput(InputMapper& mapper)
    : _mapper(mapper), _windowPoints(Screen::Size()), _drawablePixels(Screen::Size()) {}

void SdlInput::SetSizes(const Vector2Int& windowPoints, const Vector2Int& drawablePixels) {
    // At least 1 each way, since WindowToScreen divides by these.
    _windowPoints = {windowPoints.x < 1 ? 1 : windowPoints.x, windowPoints.y < 1 ? 1 : windowPoints.y};
    _drawablePixels = {drawablePixels.x < 1 ? 1 : drawablePixels.x, drawablePixels.y < 1 ? 1 : drawablePixels.y};
}

Vector2 SdlInput::WindowToScreen(float x, float y) const {
    // With an 800 × 600 window on a 1600 × 1200 drawable both scales are 2, so point (0, 0)
    // becomes pixel position (1, 1199).
    const float sx = static_cast<float>(_drawablePixels.x) / static_cast<float>(_windowPoints.x);
    const float sy = static_cast<float>(_drawablePixels.y) / static_cast<float>(_windowPoints.y);
    // SDL's point (x, y) covers [x, x + 1) × [y, y + 1) from the top left; the pointer is at
    // its middle, measured from the bottom left in drawable pixels.
    return {(x + 0.5f) * sx, static_cast<float>(_drawablePixels.y) - (y + 0.5f) * sy};
}

// Fractions need neither the window size nor a half-point shift: y = 0.25 on a drawable 1200 high
// gives 900.
Vector2 SdlInput::TouchToScreen(float x, float y) const {
    return {x * static_cast<float>(_drawablePixels.x), (1.0f - y) * static_cast<float>(_drawablePixels.y)};
}

SdlInput::Action SdlInput::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return Action::Quit;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                // SDL can send both events for one resize, so the caller may get Resized twice.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    return Action::Resized;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Nothing stays stuck down. The lifts reach the game with the next frame,
                    // after the app has paused it for the lost focus, so they fire nothing.
                    _mapper.ReleaseAll();
                    return Action::FocusLost;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    return Action::FocusGained;
                case SDL_WINDOWEVENT_CLOSE:
                    return Action::Quit;
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    return Action::Hidden;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    return Action::Shown;
                default:
                    return Action::None;
            }
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return Action::None;
            _mapper.MouseDown(WindowToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            return Action::None;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return Action::None;
            _mapper.MouseUp(WindowToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            return Action::None;
        case SDL_MOUSEMOTION:
            // Moves pass whether or not a button is down.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return Action::None;
            _mapper.MouseMove(WindowToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            return Action::None;
        case SDL_FINGERDOWN:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return Action::None;
            // The finger's id goes along so that simultaneous touches stay distinct.
            _mapper.FingerDown(event.tfinger.fingerId, TouchToScreen(event.tfinger.x, event.tfinger.y));
            return Action::None;
        case SDL_FINGERMOTION:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return Action::None;
            _mapper.FingerMove(event.tfinger.fingerId, TouchToScreen(event.tfinger.x, event.tfinger.y));
            return Action::None;
        case SDL_FINGERUP:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return Action::None;
            _mapper.FingerUp(event.tfinger.fingerId, TouchToScreen(event.tfinger.x, event.tfinger.y));
            return Action::None;
        case SDL_KEYDOWN: {
            // F11 is caught before KeyOf, so the mapper never gets it from here. Auto-repeats are
            // ignored, or holding the key would keep flipping the mode.
            if (event.key.keysym.sym == SDLK_F11) return event.key.repeat != 0 ? Action::None : Action::ToggleFullscreen;
            // Repeats of other keys do reach KeyDown again while held.
            if (auto key = KeyOf(event.key.keysym.sym)) _mapper.KeyDown(*key);
            return Action::None;
        }
        case SDL_KEYUP: {
            // Its press never reached the mapper, so neither does its lift.
            if (event.key.keysym.sym == SDLK_F11) return Action::None;
            if (auto key = KeyOf(event.key.keysym.sym)) _mapper.KeyUp(*key);
            return Action::None;
        }
        default:
            return Action::None;
    }
}

}  // namespace engine
