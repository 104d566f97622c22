// The longshot executable of the web build. In a browser the page (web/shell.js) has mounted
// the saved data and the content before main runs; main starts a GameRun and hands its frames
// to the browser's frame callback, which paces them to the display and stops calling while the
// page is hidden. Under node (the build's own check, headless) there is no frame callback to
// give: the run is driven by the desktop's loop, so it plays exactly as the desktop build does.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/GameRun.h"

namespace {

app::GameRun* g_run = nullptr;

EM_JS(int, InBrowser, (), { return typeof window !== 'undefined' && typeof document !== 'undefined' ? 1 : 0; });

// The page learns how the run ended (and shows it) through Module.longshotExit.
EM_JS(void, ReportExit, (int status), {
    if (typeof Module.longshotExit === 'function') Module.longshotExit(status);
});

// The page hides its loading panel and starts its clock's "interactive" mark here.
EM_JS(void, ReportInteractive, (), {
    if (typeof Module.longshotInteractive === 'function') Module.longshotInteractive();
});

void BrowserFrame() {
    static bool interactive = false;
    if (g_run->Frame()) {
        if (!interactive && g_run->LevelInView()) {
            interactive = true;
            ReportInteractive();
        }
        return;
    }
    const int status = g_run->Stop();
    emscripten_cancel_main_loop();
    delete g_run;
    g_run = nullptr;
    ReportExit(status);
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (g_run != nullptr) g_run->SetHidden(event->hidden != 0);
    return EM_FALSE;
}

}  // namespace

/// For the page's tests: the screen point (pixels from the bottom left) of the interface
/// object at `path`, as {1, x, y}, or {0, 0, 0} when there is none (or no run).
extern "C" EMSCRIPTEN_KEEPALIVE const float* longshot_screen_point(const char* path) {
    static float result[3];
    result[0] = result[1] = result[2] = 0.0f;
    if (g_run == nullptr || path == nullptr) return result;
    if (const std::optional<engine::Vector2> point = g_run->ScreenPointOf(path)) {
        result[0] = 1.0f;
        result[1] = point->x;
        result[2] = point->y;
    }
    return result;
}

int main(int argc, char** argv) {
    int status = 0;
    const std::optional<app::Options> options = app::CommandLine::ForProgram(argc, argv, status);
    if (!options) return status;
    if (InBrowser() == 0) return app::GameApp::Run(*options, argc > 0 ? argv[0] : "longshot");

    std::unique_ptr<app::GameRun> run = app::GameRun::Start(*options, argc > 0 ? argv[0] : "longshot", {}, status);
    if (!run) {
        ReportExit(status);
        return status;
    }
    g_run = run.release();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibilityChange);
    // 0: at the display's rate (requestAnimationFrame). main returns; the runtime stays.
    emscripten_set_main_loop(&BrowserFrame, 0, EM_FALSE);
    return 0;
}
