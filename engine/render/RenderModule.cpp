/*
 * Turns the registered cameras into one ordered pass per frame. Register and Unregister keep the
 * list; OnPhase copies it, sorts the copy by depth and sends each entry through RenderCamera
 * between the renderer's BeginFrame and EndFrame. The copy is a member, so Unregister can reach it
 * in the middle of a pass. Both lists hold plain pointers, so a camera must be unregistered before
 * it is destroyed.
 */
#include "engine/render/RenderModule.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/IRenderer.h"

namespace engine {

RenderModule::RenderModule(World& world) : WorldModule(world) {
    _cameras.reserve(8);
    _drawOrder.reserve(8);
}

void RenderModule::RenderCamera(Camera& camera) {
    if (_renderer) _renderer->Render(camera, camera.TargetTexture().get());
}

bool RenderModule::CaptureScreen(RenderTarget& target) {
    if (!_renderer) return false;
    _renderer->CaptureScreen(target);
    return true;
}

void RenderModule::OnPhase(FramePhase phase, float deltaSeconds) {
    (void)deltaSeconds;
    if (phase != FramePhase::Render || !_renderer) return;
    try {
        _renderer->BeginFrame();
    } catch (const std::exception& ex) {
        Log::Error(std::string("the frame failed to begin rendering: ") + ex.what());
        // EndFrame is skipped too, since no frame was begun.
        return;
    }
    // A copy, because drawing may enable or disable cameras. Insertion sort: it is stable
    // and allocates nothing, and there are only ever a handful of cameras.
    _drawOrder.assign(_cameras.begin(), _cameras.end());
    // The strict > keeps equal depths in enabling order: depths 2, 0, 2 become 0, 2, 2 with the
    // first 2 still ahead of the other.
    for (std::size_t i = 1; i < _drawOrder.size(); ++i) {
        Camera* camera = _drawOrder[i];
        std::size_t j = i;
        for (; j > 0 && _drawOrder[j - 1]->Depth() > camera->Depth(); --j) _drawOrder[j] = _drawOrder[j - 1];
        _drawOrder[j] = camera;
    }
    for (Camera* camera : _drawOrder) {
        // Skip cameras that an earlier draw switched off or removed, and those left undrawn.
        if (camera == nullptr || !camera->IsActiveAndEnabled() || !camera->IsDrawn()) continue;
        try {
            RenderCamera(*camera);
        } catch (const std::exception& ex) {
            Log::Error(camera->Describe() + " failed to render: " + ex.what());
        } catch (...) {
            Log::Error(camera->Describe() + " failed to render with a non-standard exception");
        }
    }
    _drawOrder.clear();
    try {
        _renderer->EndFrame();
    } catch (const std::exception& ex) {
        Log::Error(std::string("the frame's overlays failed to render: ") + ex.what());
    }
}

// A camera already listed keeps its place. One added during a pass is drawn from the next frame
// on.
void RenderModule::Register(Camera& camera) {
    if (std::find(_cameras.begin(), _cameras.end(), &camera) == _cameras.end()) _cameras.push_back(&camera);
}

void RenderModule::Unregister(Camera& camera) {
    auto it = std::find(_cameras.begin(), _cameras.end(), &camera);
    if (it != _cameras.end()) _cameras.erase(it);
    auto drawn = std::find(_drawOrder.begin(), _drawOrder.end(), &camera);
    // Blanked rather than erased, because OnPhase may be looping over this vector and erasing
    // would invalidate its iterators.
    if (drawn != _drawOrder.end()) *drawn = nullptr;
}

}  // namespace engine
