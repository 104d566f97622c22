// Linked into the test binaries that make OpenGL contexts when they are built with the
// sanitizers. Mesa's drivers keep a few one-time allocations for the life of the process
// (made under pthread_once when the first display starts); the leak check would report
// them. The tests pin the driver modules in memory (GlDriverPin.h) so that the check can
// name them, and only allocations made inside those modules are let through: a leak of
// ours still fails the test.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n";
}
