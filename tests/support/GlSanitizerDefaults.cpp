// Linked into the test binaries that make OpenGL contexts. Mesa's drivers keep a few
// one-time allocations for the life of the process (made under pthread_once when the first
// EGL display starts) and unload their own module before the leak check runs, so the
// check would report them with no name. Full stacks let the check see the EGL frames that
// lead to them, and only those are let through: a leak of ours still fails the test.

extern "C" {

const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n";
}
}
