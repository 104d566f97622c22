#include "engine/navigation/NavMeshSurface.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationWorld.h"

namespace engine {

void NavMeshSurface::OnStart() {
    _built = GetWorld().GetModule<NavigationWorld>().Build();
    if (!_built) Log::Error("navigation mesh of '" + Owner().Path() + "' could not be built: no walkable ground under it");
}

}  // namespace engine
