/*
 * Reserves room in the six component lists, so the first few components join without a
 * reallocation.
 */
#include "engine/render/RenderScene.h"

namespace engine {

RenderScene::RenderScene(World& world) : WorldModule(world) {
    _lights.reserve(4);
    _lighting.reserve(2);
    _bursts.reserve(64);
    _billboards.reserve(64);
    _trails.reserve(64);
    _scopes.reserve(2);
}

}  // namespace engine
