// Linked into longshot only in the sanitized build, which tests run. Libraries below the
// game keep a few one-time allocations for the life of the process: Mesa's drivers when
// the first GL context starts (the driver modules are pinned so the check can name them),
// and D-Bus, which SDL opens for a desktop window. Only allocations made inside those
// modules are let through: a leak of ours still fails the run.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libdbus-1.so\n";
}
