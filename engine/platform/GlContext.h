#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/math/Vector.h"

// SDL's window type, kept opaque here so that nothing including this header sees SDL.
struct SDL_Window;

namespace engine {

/// Why a GL context could not be made (no display, no GL driver, no suitable context).
class GlContextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Which OpenGL flavour to ask the driver for.
enum class GlApi {
    Any,          ///< OpenGL 3.3 core, else OpenGL ES 3.0
    DesktopCore,  ///< OpenGL 3.3 core only
    Es,           ///< OpenGL ES 3.0 only (what phones have; tests of the shaders use it)
};

/// What kind of window GlContext::Create makes.
struct GlContextOptions {
    /// The window's title.
    std::string title = "Longshot";
    /// Size of the window (or of the hidden surface), pixels.
    int width = 1280;
    int height = 720;
    /// Fill the desktop instead of a window (ignored when hidden).
    bool fullscreen = false;
    /// Let the player resize the window.
    bool resizable = true;
    /// Wait for the display's refresh on every swap.
    bool vsync = true;
    /// No visible window: the context draws off-screen only (headless captures, tests).
    /// Without a display SDL's "offscreen" video driver (on EGL) is used.
    bool hidden = false;
    /// The OpenGL flavour.
    GlApi api = GlApi::Any;
};

/// An SDL window with an OpenGL 3.3 core context (or, where only that exists, OpenGL ES
/// 3.0), made current on the calling thread. The renderer draws into it; the app polls
/// the window's events. One per process at a time: it owns SDL's video subsystem while it
/// lives.
///
/// A hidden context picks its video driver the way a headless run needs it: the desktop's
/// driver when a display is there, else SDL's "offscreen" driver; each fallback is logged
/// once. Failure is a GlContextError saying what was tried, never a crash.
class GlContext {
public:
    /// Makes the window and its context. Throws GlContextError when no context can be had.
    static std::unique_ptr<GlContext> Create(const GlContextOptions& options);
    /// Like Create, but returns nullptr and puts the reason in `error` (when given).
    static std::unique_ptr<GlContext> TryCreate(const GlContextOptions& options, std::string* error = nullptr);

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // --- Window -----------------------------------------------------------------------------
    /// SDL's window, for the app's event loop (owned by this context).
    SDL_Window* Window() const { return _window; }
    /// Size of the drawable surface in pixels (differs from the window size on high-DPI screens).
    Vector2Int DrawableSize() const;
    /// True when there is no visible window.
    bool IsHidden() const { return _hidden; }
    /// Switches between a window and the desktop-filling mode; false when SDL refused.
    bool SetFullscreen(bool fullscreen);
    /// True while filling the desktop.
    bool IsFullscreen() const;
    /// Changes the window's title.
    void SetTitle(const std::string& title);

    // --- Drawing ----------------------------------------------------------------------------
    /// Shows what was drawn since the last swap (a no-op for the eye on hidden contexts).
    void SwapBuffers();
    /// Makes this context current on the calling thread again.
    void MakeCurrent();
    /// Turns waiting for the display's refresh on or off; false when the driver refused.
    bool SetVsync(bool on);

    // --- What we got ------------------------------------------------------------------------
    /// The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    const std::string& VideoDriver() const { return _videoDriver; }
    /// True for an OpenGL ES context, false for desktop OpenGL core.
    bool IsEs() const { return _es; }
    /// The driver's version and renderer strings, for the log.
    const std::string& Description() const { return _description; }

private:
    GlContext() = default;

    SDL_Window* _window = nullptr;
    void* _context = nullptr;  // SDL_GLContext
    bool _hidden = false;
    bool _es = false;
    bool _videoStarted = false;
    std::string _videoDriver;
    std::string _description;
};

}  // namespace engine
