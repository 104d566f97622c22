/*
 * Turns an enable into one mesh build at the next update; the request is cleared first, so failure
 * brings no retry.
 */
#include "engine/navigation/NavMeshSurface.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationWorld.h"

namespace engine {

void NavMeshSurface::OnUpdate() {
    if (!_pending) return;
    _pending = false;
    _built = GetWorld().GetModule<NavigationWorld>().Build();
    if (!_built) Log::Warning(Describe() + ": no walkable ground is active, so no navigation mesh was built");
}

}  // namespace engine
