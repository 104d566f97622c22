#include "engine/storage/StorageSync.h"

#include <atomic>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

namespace {

std::atomic<int> g_changes{0};

#ifdef __EMSCRIPTEN__
// The page's shell (web/shell.js) defines Module.longshotPersist; a page without it (the
// game run under node, whose files are the machine's own) keeps nothing to write out.
EM_JS(void, RequestPersist, (), {
    if (typeof Module !== 'undefined' && typeof Module.longshotPersist === 'function') Module.longshotPersist();
});
#endif

}  // namespace

void StorageSync::Changed() {
    ++g_changes;
#ifdef __EMSCRIPTEN__
    RequestPersist();
#endif
}

int StorageSync::ChangeCount() { return g_changes.load(); }

}  // namespace engine
