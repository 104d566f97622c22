/*
 * Turns a key press into a numbered PNG: OnUpdate watches for F12, DoScreenshot captures and
 * encodes the screen, and NextFile picks the name just before the write. Failures end in the log
 * and do not leave DoScreenshot as standard exceptions.
 */
#include "game/util/Screenshot.h"

#include <exception>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/Keyboard.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Png.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTarget.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/SafeFile.h"

namespace game {

namespace {
constexpr int ScreenshotDepthBits = 24;
constexpr int ScreenshotAntiAliasing = 4;
}  // namespace

std::filesystem::path Screenshot::NextFile(const std::filesystem::path& folder, const std::string& name) {
    // Only the file name counts: a name with folders in it must not write outside `folder`.
    std::filesystem::path file = std::filesystem::path(name).filename();
    // A name ending in a slash, such as "shots/", has an empty file name and falls back here too.
    if (file.empty() || file == "." || file == "..") file = "screen.png";
    std::string stem = file.stem().string();
    std::string extension = file.extension().string();
    if (stem.empty()) stem = "screen";
    // "shot" therefore gives "shot-1.png".
    if (extension.empty()) extension = ".png";
    // Counts from 1 on each call and takes the first gap: with -1 and -3 on disk it returns -2.
    for (int n = 1;; ++n) {
        std::filesystem::path candidate = folder / (stem + "-" + std::to_string(n) + extension);
        std::error_code error;
        // A missing file is not an error here; `error` is set only when the check itself fails,
        // and looping on that might never end.
        if (!std::filesystem::exists(candidate, error) && !error) return candidate;
        if (error) return candidate;  // the write will say what is wrong with the folder
    }
}

void Screenshot::OnUpdate() {
    if (engine::Keyboard::WasPressedThisFrame(engine::Key::F12)) DoScreenshot();
}

void Screenshot::DoScreenshot() {
    engine::RenderModule* rendering = engine::World::Current().FindModule<engine::RenderModule>();
    if (rendering == nullptr || rendering->Renderer() == nullptr) {
        engine::Log::Warning("Screenshot: nothing draws the screen in this run");
        return;
    }
    // Declared outside the try so the handler can name the file; it stays empty if the failure
    // comes before NextFile.
    std::filesystem::path path;
    try {
        engine::RenderTarget target(engine::Screen::Width(), engine::Screen::Height(), ScreenshotDepthBits,
                                    ScreenshotAntiAliasing);
        rendering->CaptureScreen(target);
        const std::vector<std::uint8_t> png = engine::Png::Encode(target.Width(), target.Height(), target.Pixels());
        path = NextFile(engine::DataDirectory::Path(), ScreenshotName);
        engine::SafeFile::WriteAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        engine::Log::Info("Screenshot saved: " + path.string());
    } catch (const std::exception& error) {
        engine::Log::Error("Screenshot: cannot save '" + path.string() + "': " + error.what());
    }
}

}  // namespace game
