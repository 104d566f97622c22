#pragma once

// The engine log lives in engine/log, the floor below every other module (time and storage
// write to it too). Modules from core up may include it through this header.
#include "engine/log/Log.h"
