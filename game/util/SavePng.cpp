#include "game/util/SavePng.h"

#include <exception>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/SafeFile.h"
#include "game/util/CameraCapture.h"

namespace game {

void SavePng::TakeSquarePngFromOurVirtualThingy() {
    _lastWritten.clear();
    // Without a writable data directory nothing is saved this run, as its one warning said.
    if (!engine::DataDirectory::Writable()) return;
    engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) {
        engine::Log::Warning("SavePng: there is no main camera to capture");
        return;
    }
    std::vector<std::uint8_t> png;
    try {
        png = CameraCapture::RenderPng(*camera, Width, Height, DepthBits, AntiAliasing);
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("SavePng: the capture failed: ") + error.what());
        return;
    }
    std::string path;
    try {
        path = OurTempSquareImageLocation();
        engine::SafeFile::WriteAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        _lastWritten = path;
    } catch (const std::exception& error) {
        // The write goes through a temporary file, so the earlier capture is still whole.
        engine::Log::Error("SavePng: cannot write the capture '" + path + "': " + error.what());
    }
}

std::string SavePng::OurTempSquareImageLocation() {
    const std::string path = engine::DataDirectory::Path().string() + FileSuffix;
    engine::Log::Info("Image location: " + path);
    return path;
}

}  // namespace game
