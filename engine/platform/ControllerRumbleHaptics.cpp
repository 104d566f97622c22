/*
 * Keeps at most one rumbling controller open and checks it again at each pulse, so plugging and
 * unplugging need no event handling here. The constructor starts SDL's subsystem and scans once;
 * ImpactMedium drops a detached handle, scans again when it holds none, then rumbles.
 */
#include "engine/platform/ControllerRumbleHaptics.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
SDL_GameController* AsController(void* p) { return static_cast<SDL_GameController*>(p); }
}  // namespace

ControllerRumbleHaptics::ControllerRumbleHaptics() {
    _available = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!_available) {
        Log::Info(std::string("no game-controller support, haptics are off: ") + SDL_GetError());
        return;
    }
    OpenController();
}

// The controller is closed while its subsystem still runs, and the quit is made only when the
// matching start succeeded.
ControllerRumbleHaptics::~ControllerRumbleHaptics() {
    if (_controller != nullptr) SDL_GameControllerClose(AsController(_controller));
    if (_available) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void ControllerRumbleHaptics::OpenController() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (controller == nullptr) continue;
        if (SDL_GameControllerHasRumble(controller)) {
            _controller = controller;
            return;
        }
        SDL_GameControllerClose(controller);
    }
}

void ControllerRumbleHaptics::ImpactMedium() {
    if (!_available) return;
    // Brings SDL's view of the controllers up to date before the attached check below relies on
    // it.
    SDL_GameControllerUpdate();
    if (_controller != nullptr && !SDL_GameControllerGetAttached(AsController(_controller))) {
        SDL_GameControllerClose(AsController(_controller));
        _controller = nullptr;
    }
    if (_controller == nullptr) OpenController();
    if (_controller == nullptr) return;
    // 0.5 * 65535 is 32767.5, cut to 32767 for both motors.
    const auto strength = static_cast<Uint16>(MediumStrength * 0xFFFF);
    SDL_GameControllerRumble(AsController(_controller), strength, strength, MediumMilliseconds);
}

}  // namespace engine
