/*
 * Captures the main camera on a key press or on request, both through the static Capture. Install
 * has to run first, because Capture looks for a SavePng in the persistent scene and returns an
 * error when it finds none. A success is also put in the trace.
 */
#include "app/MainCameraCapture.h"

#include "app/Trace.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/progression/DeveloperOptions.h"
#include "game/util/SavePng.h"

namespace app {

void MainCameraCapture::Install(engine::World& world) {
    engine::SceneObject& object = world.PersistentScene().CreateObject("Main camera capture");
    object.AddComponent<game::SavePng>();
    object.AddComponent<MainCameraCapture>();
}

std::string MainCameraCapture::Capture(engine::World& world) {
    const std::vector<game::SavePng*> capturers = world.PersistentScene().FindAll<game::SavePng>();
    if (capturers.empty()) return "cannot capture the main camera: no capture in this run";
    game::SavePng& capture = *capturers.front();
    capture.TakeSquarePngFromOurVirtualThingy();
    // SavePng has logged why when nothing was written.
    if (capture.LastWritten().empty()) return "the main camera's capture was not written (the log says why)";
    Trace::Captured(capture.LastWritten(), game::SavePng::Width, game::SavePng::Height);
    return {};
}

void MainCameraCapture::OnUpdate() {
    // Without developer options the key does nothing. The message Capture returns is dropped here,
    // as a key press has no caller to give it to.
    if (!game::DeveloperOptions::Enabled() || !engine::Keyboard::WasPressedThisFrame(CaptureKey)) return;
    (void)Capture(GetWorld());
}

}  // namespace app
