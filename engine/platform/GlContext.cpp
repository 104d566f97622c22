/*
 * Opens an SDL window with an OpenGL context by trying video drivers in order and, on each, the
 * permitted entries of ContextKinds until one passes a version check. Failed attempts are gathered
 * into one text, which ends up in the error when nothing works, or in the log when a later attempt
 * succeeds. Create wraps TryCreate and throws that error. Each successful start of SDL's video
 * subsystem is paired with one quit, made either before the next driver is tried or by the
 * destructor of the GlContext that took it over.
 */
#include "engine/platform/GlContext.h"

#include <SDL.h>
#include "engine/gl/Gl.h"

#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct ContextKind {
    bool es;
    int major;
    int minor;
    const char* name;
};

#ifdef __EMSCRIPTEN__
// A browser offers WebGL 2, which is ES 3.0: asking for desktop GL first only costs a context.
constexpr ContextKind ContextKinds[] = {{true, 3, 0, "OpenGL ES 3.0"}};
#else
// Desktop core first; ES 3.0 where the driver only offers that (phones, some EGL setups).
constexpr ContextKind ContextKinds[] = {{false, 3, 3, "OpenGL 3.3 core"}, {true, 3, 0, "OpenGL ES 3.0"}};
#endif

// Reads only the environment and contacts no display server, so a stale DISPLAY still gives true;
// the "offscreen" entry in TryCreate covers that case. An empty variable counts as unset.
bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

void SetContextAttributes(const ContextKind& kind) {
    // These attributes are global to SDL and persist, so the reset keeps earlier settings from
    // leaking in. They must be set before SDL_CreateWindow, which uses them to choose the window's
    // format.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

// Starts SDL's video subsystem on `driver` (nullptr: SDL's own choice). True on success.
bool StartVideo(const char* driver, std::string& why) {
    if (driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    // Copied at once, because later SDL calls may overwrite the error text.
    why = SDL_GetError();
    return false;
}

}  // namespace

std::unique_ptr<GlContext> GlContext::Create(const GlContextOptions& options) {
    std::string error;
    auto context = TryCreate(options, &error);
    if (!context) throw GlContextError(error);
    return context;
}

std::unique_ptr<GlContext> GlContext::TryCreate(const GlContextOptions& options, std::string* error) {
    auto fail = [&](std::string message) -> std::unique_ptr<GlContext> {
        if (error != nullptr) *error = std::move(message);
        return nullptr;
    };
    // Checked before SDL is touched, so there is nothing to undo. A width of 0 and height of 720
    // reports "0x720 pixels".
    if (options.width < 1 || options.height < 1) {
        return fail("cannot make a GL window of " + std::to_string(options.width) + "x" +
                    std::to_string(options.height) + " pixels");
    }

    // Which video drivers to try, in order. A video subsystem someone already started is
    // used as it is; a hidden context without a display goes straight to "offscreen".
    std::vector<const char*> drivers;
    const bool alreadyStarted = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (alreadyStarted) {
        drivers.push_back(nullptr);
    } else if (options.hidden) {
        // With neither a display nor SDL_VIDEODRIVER set, the list is just "offscreen"; with
        // DISPLAY=:0 it is SDL's own choice first, then "offscreen".
        if (HasDisplay() || (chosen != nullptr && *chosen != '\0')) drivers.push_back(nullptr);
        drivers.push_back("offscreen");
    } else {
        drivers.push_back(nullptr);
    }

    std::string tried;
    auto note = [&](const std::string& what) {
        if (!tried.empty()) tried += "; ";
        tried += what;
    };

    for (std::size_t d = 0; d < drivers.size(); ++d) {
        std::string why;
        if (!StartVideo(drivers[d], why)) {
            note(std::string(drivers[d] != nullptr ? drivers[d] : "default") + " video driver: " + why);
            // No quit is needed here, since a failed start holds no reference to the subsystem.
            continue;
        }
        const char* current = SDL_GetCurrentVideoDriver();
        const std::string driverName = current != nullptr ? current : "unknown";

        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.hidden) {
            flags |= SDL_WINDOW_HIDDEN;
        } else {
            if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
            if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }

        for (const ContextKind& kind : ContextKinds) {
            // GlApi::Any lets both flavours through. If the filter skips every kind, nothing is
            // noted and the final error ends with an empty list of attempts.
            if ((options.api == GlApi::DesktopCore && kind.es) || (options.api == GlApi::Es && !kind.es)) continue;
            SetContextAttributes(kind);
            // Each kind gets a new window, because the attributes set above only affect windows
            // created after them.
            SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                                  options.width, options.height, flags);
            if (window == nullptr) {
                note(driverName + ", " + kind.name + ": no window (" + SDL_GetError() + ")");
                continue;
            }
            SDL_GLContext gl = SDL_GL_CreateContext(window);
            if (gl == nullptr) {
                note(driverName + ", " + kind.name + ": no context (" + SDL_GetError() + ")");
                SDL_DestroyWindow(window);
                continue;
            }
            // The context must really be what was asked for: some drivers hand out less.
            const int version = engine::gl::Version();
            const bool es = !engine::gl::IsDesktop();
            // The version is major times ten plus minor, so a desktop 3.2 arrives as 32, falls
            // below 33 and is noted as "3.2". The minimum follows the flavour actually received,
            // not the one requested.
            if ((es && version < 30) || (!es && version < 33)) {
                note(driverName + ", " + kind.name + ": the driver offers only version " + std::to_string(version / 10) +
                     "." + std::to_string(version % 10));
                SDL_GL_DeleteContext(gl);
                SDL_DestroyWindow(window);
                continue;
            }

            // The constructor is private, so std::make_unique cannot be used. Once the fields
            // below are filled, the destructor handles all cleanup.
            std::unique_ptr<GlContext> context(new GlContext());
            context->_window = window;
            context->_context = gl;
            context->_hidden = options.hidden;
            context->_es = es;
            // Set even when video was already running: SDL counts subsystem starts, and StartVideo
            // added one that the destructor must give back.
            context->_videoStarted = true;
            context->_videoDriver = driverName;
            const auto* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            const auto* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            context->_description = std::string(glVersion != nullptr ? glVersion : "?") + " on " +
                                    (glRenderer != nullptr ? glRenderer : "?");
            // The result is ignored, so a driver that refuses vsync does not make creation fail.
            context->SetVsync(options.vsync && !options.hidden);
            if (!tried.empty()) Log::Info("GL context: fell back after " + tried);
            Log::Info("GL context: " + context->_description + " (" + driverName + " video driver" +
                      (options.hidden ? ", hidden)" : ")"));
            return context;
        }
        // Reached only when no kind worked on this driver. The subsystem has to stop before the
        // next StartVideo can select a different driver.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    const char* wanted = options.api == GlApi::DesktopCore ? "OpenGL 3.3 core"
                         : options.api == GlApi::Es        ? "OpenGL ES 3.0"
                                                           : "OpenGL 3.3 or OpenGL ES 3.0";
    return fail(std::string("no ") + wanted + " context could be made: " + tried);
}

// Tears down in reverse order of creation: the context needs its window, and the window needs the
// video subsystem.
GlContext::~GlContext() {
    if (_context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window != nullptr) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// On a display with a scale of 2, a 1280x720 window can report 2560x1440 here, because it was
// created with SDL_WINDOW_ALLOW_HIGHDPI.
Vector2Int GlContext::DrawableSize() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(_window, &width, &height);
    return {width, height};
}

bool GlContext::SetFullscreen(bool fullscreen) {
    if (_hidden) return false;
    return SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool GlContext::IsFullscreen() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void GlContext::SetTitle(const std::string& title) { SDL_SetWindowTitle(_window, title.c_str()); }

void GlContext::SwapBuffers() { SDL_GL_SwapWindow(_window); }

void GlContext::MakeCurrent() { SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context)); }

// The swap interval applies to the context current on the calling thread, so this one must be
// current first.
bool GlContext::SetVsync(bool on) { return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0; }

}  // namespace engine
