#pragma once

// The OpenGL entry points, behind one header for both builds. The desktop loads them at run
// time through libepoxy (OpenGL 3.3 core, or ES 3.0 where the driver offers only that); the web
// build draws with WebGL 2, which is OpenGL ES 3.0 served by emscripten's GL library. Code that
// draws includes this header and nothing else of GL's, and uses only what ES 3.0 has.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine::gl {

/// True when the current context is desktop OpenGL, false for OpenGL ES (and WebGL).
inline bool IsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

/// The current context's version as major * 10 + minor (33 for 3.3, 30 for ES 3.0).
inline int Version() {
#ifdef __EMSCRIPTEN__
    return 30;
#else
    return epoxy_gl_version();
#endif
}

}  // namespace engine::gl
