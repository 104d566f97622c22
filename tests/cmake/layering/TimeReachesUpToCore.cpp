// A file of engine/time as the include check reads it: time sits below core, so this include
// runs up the engine's floors and the check must refuse it.
#include "engine/log/Log.h"
#include "engine/core/World.h"
