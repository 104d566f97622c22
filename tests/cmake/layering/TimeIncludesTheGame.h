// A header of engine/time naming a game class's header: the engine never does.
#include "game/core/EGunState.h"
